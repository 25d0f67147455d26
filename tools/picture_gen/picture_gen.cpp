// Draws the program's pictures and writes them in the formats the program
// embeds: the two autostart icons, the effect-file button, the side picture of
// the text windows, the parallel-port wiring scheme and the application icon.
//   picture_gen ASSETS_DIR [PREVIEW_DIR]
// PREVIEW_DIR, when given, receives a PNG of every picture for looking at.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <string>

#include "picture_writers.h"

namespace {

// ARGB32 keeps an alpha channel, so the default transparent fill leaves icon corners see-through;
// opaque pictures pass their own fill.
QImage Blank(int w, int h, QColor fill = Qt::transparent) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(fill);
  return image;
}

// Sizes are set in pixels, so text keeps the same size whatever the screen's DPI; if the family is
// missing, Qt substitutes another font and the text metrics change.
QFont Font(int pixels, bool bold = false) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// A round badge with a white plus or minus: autostart add and remove.
QImage Badge(QColor colour, bool plus) {
  // Shapes sit on half-pixel coordinates so 1-pixel lines fall on pixel centres. The bar is 9 by 3
  // centred at (8, 8); the plus adds the same bar turned upright, also centred at (8, 8). The
  // gradient's centre at (6, 5) puts the light towards the top left.
  QImage image = Blank(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient shade(6, 5, 10);
  shade.setColorAt(0, colour.lighter(150));
  shade.setColorAt(1, colour.darker(130));
  p.setPen(QPen(colour.darker(170), 1));
  p.setBrush(shade);
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 6.5, 9, 3));
  if (plus) p.drawRect(QRectF(6.5, 3.5, 3, 9));
  return image;
}

// A folder with a note on it: load an effect file.
QImage LoadEffectPicture() {
  // The folder back has a tab at the top left; the lighter front, drawn over it from y 7 to 14.5,
  // carries the note: a head ellipse at the bottom left, a stem rising from it and a flag to the
  // right at its top.
  QImage image = Blank(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 100, 10), 1));
  p.setBrush(QColor(240, 190, 60));
  QPainterPath folder;
  folder.moveTo(0.5, 3.5);
  folder.lineTo(5.5, 3.5);
  folder.lineTo(7, 5);
  folder.lineTo(15.5, 5);
  folder.lineTo(15.5, 14.5);
  folder.lineTo(0.5, 14.5);
  folder.closeSubpath();
  p.drawPath(folder);
  p.setBrush(QColor(255, 215, 100));
  p.drawRect(QRectF(0.5, 7, 15, 7.5));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 60, 200));
  p.drawEllipse(QRectF(5, 10.5, 3.5, 3));
  p.drawRect(QRectF(7.3, 6.5, 1.2, 5.5));
  p.drawRect(QRectF(7.3, 6.5, 3.5, 1.4));
  return image;
}

// Every caller passes t from 0 to 1, so the hue runs from 0 to 0.83 and stops short of wrapping
// round; the first and last colours therefore differ, and fmod never changes these values.
QColor Spectrum(double t) {
  return QColor::fromHsvF(std::fmod(0.0 + 0.83 * t, 1.0), 0.85, 1.0);
}

// The application icon: five bars of light in a dark rounded square.
QImage AppIcon(int size) {
  // The design is laid out on a 32-unit grid and s scales it, e.g. size 64 gives s 2.
  QImage image = Blank(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size / 32.0;
  QLinearGradient back(0, 0, 0, size);
  back.setColorAt(0, QColor(30, 30, 70));
  back.setColorAt(1, QColor(10, 10, 25));
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  p.drawRoundedRect(QRectF(0, 0, size, size), 6 * s, 6 * s);
  const double heights[5] = {14, 22, 27, 19, 11};
  for (int i = 0; i < 5; ++i) {
    const QColor c = Spectrum(i / 4.0);
    // Bars stand on y 29; bar i starts at 3 + 5.5i and is 4 wide, so the last ends at 29 and both
    // side margins are 3 units. For i 2 at size 32 the bar is at (14, 2), 4 by 27.
    const QRectF bar((3 + 5.5 * i) * s, (29 - heights[i]) * s, 4 * s, heights[i] * s);
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(1, c.darker(160));
    p.setBrush(g);
    p.drawRoundedRect(bar, 1.2 * s, 1.2 * s);
  }
  return image;
}

// The side picture of the help, history and authors windows.
QImage HelpSidePicture() {
  // The black fill is covered by the gradient below; the picture is stored as JPEG, which keeps no
  // alpha.
  QImage image = Blank(160, 305, Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient back(0, 0, 0, 305);
  back.setColorAt(0, QColor(12, 16, 48));
  back.setColorAt(1, QColor(44, 14, 64));
  p.fillRect(image.rect(), back);

  p.setFont(Font(24, true));
  p.setPen(QColor(255, 240, 200));
  p.drawText(QRect(0, 14, 160, 32), Qt::AlignCenter, "Lumiglow");
  p.setFont(Font(11));
  p.setPen(QColor(190, 190, 230));
  p.drawText(QRect(0, 44, 160, 16), Qt::AlignCenter, "light organ");

  // Eighteen bands, low to high.
  for (int b = 0; b < 18; ++b) {
    const double t = b / 17.0;
    // The absolute sine scatters the bars and (1 - 0.35t) shortens the high bands: level lies
    // between 0.35 and 0.90, and for band 17 at most 0.35 + 0.55 * 0.65, about 0.71. At most 99
    // pixels high, a bar top stays at y 91 or below, with its peak mark 5 pixels above, well under
    // the subtitle that ends at 60.
    const double level = 0.35 + 0.55 * std::fabs(std::sin(1.7 + b * 0.61)) * (1.0 - 0.35 * t);
    // The last band starts at 8 + 17 * 8.1 = 145.7 and ends at 152.2, inside the baseline that
    // runs from 6 to 154.
    const double x = 8 + b * 8.1;
    const double height = 110 * level;
    const QColor c = Spectrum(t);
    QLinearGradient g(0, 190 - height, 0, 190);
    g.setColorAt(0, c.lighter(130));
    g.setColorAt(1, c.darker(200));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(QRectF(x, 190 - height, 6.5, height));
    p.setBrush(c.lighter(150));
    p.drawRect(QRectF(x, 190 - height - 5, 6.5, 2));  // the held peak
  }
  p.setPen(QColor(120, 120, 160));
  p.drawLine(6, 193, 154, 193);

  // A row of lit lamps.
  for (int i = 0; i < 6; ++i) {
    // Centres run from 18 to 142; with the 16-pixel glow the row spans 2 to 158, inside the
    // 160-wide picture.
    const QPointF centre(18 + i * 24.8, 232);
    const QColor c = Spectrum(i / 5.0);
    QRadialGradient glow(centre, 16);
    QColor outer = c;
    outer.setAlpha(0);
    glow.setColorAt(0, Qt::white);
    glow.setColorAt(0.25, c);
    glow.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 16, 16);
  }

  p.setFont(Font(10));
  p.setPen(QColor(200, 200, 230));
  p.drawText(QRect(0, 262, 160, 14), Qt::AlignCenter, "18 bands \xc2\xb7 18 channels");
  p.drawText(QRect(0, 278, 160, 14), Qt::AlignCenter,
             "USB \xc2\xb7 RS232 \xc2\xb7 LPT \xc2\xb7 keyboard");
  return image;
}

// --- The wiring scheme of the parallel port ---------------------------------

struct PinRow {
  // pin and signal are printed as given; channel becomes the "ch N" label under the row's LED.
  const char* pin;
  const char* signal;
  int channel;
};

// Rows are drawn top to bottom in this order, so channels 4 to 15 appear in sequence while the pin
// numbers do not.
constexpr PinRow kRows[12] = {{"2", "D0", 4},        {"3", "D1", 5},      {"4", "D2", 6},
                              {"5", "D3", 7},        {"6", "D4", 8},      {"7", "D5", 9},
                              {"8", "D6", 10},       {"9", "D7", 11},     {"1", "/STROBE", 12},
                              {"14", "/AUTOFD", 13}, {"16", "/INIT", 14}, {"17", "/SELIN", 15}};

// The box is 8 high, centred on y; the label is 11 high, either above (y - 16 to y - 5) or just
// below, and 6 pixels wider on each side so a value longer than the box still centres on it.
void Resistor(QPainter& p, double x0, double y, double length, const char* value,
              bool label_above) {
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x0, y - 4, length, 8));
  p.setFont(Font(9));
  const QRectF text(x0 - 6, label_above ? y - 16 : y + 5, length + 12, 11);
  p.drawText(text, Qt::AlignCenter, value);
}

void Ground(QPainter& p, double x, double y) {
  p.drawLine(QPointF(x - 6, y), QPointF(x + 6, y));
  p.drawLine(QPointF(x - 4, y + 2.5), QPointF(x + 4, y + 2.5));
  p.drawLine(QPointF(x - 2, y + 5), QPointF(x + 2, y + 5));
}

// save and restore keep the caller's brush, which DriverStage otherwise relies on staying as it
// set it.
void Dot(QPainter& p, double x, double y) {
  p.save();
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(x, y), 2, 2);
  p.restore();
}

// One channel: pin -> R1 -> NPN base; emitter to ground; collector -> LED -> R2 -> +V.
void DriverStage(QPainter& p, double y, const PinRow& row, double bus_x) {
  // Left to right: contact at x 44, R1 from 104 to 130, base bar at 163. The LED branch runs at y
  // - 14 from the collector to the bus; the emitter's ground ends at y + 17, while the next row's
  // LED wire lies at y + 36.5 - 14 = y + 22.5, leaving 5.5 pixels between them.
  const QPen line(Qt::black, 1);
  p.setPen(line);
  p.setBrush(Qt::NoBrush);
  // The contact and its number inside the connector.
  p.setFont(Font(10, true));
  p.drawText(QRectF(10, y - 6, 26, 12), Qt::AlignRight | Qt::AlignVCenter, row.pin);
  p.drawEllipse(QPointF(44, y), 3, 3);
  p.setFont(Font(9));
  p.drawText(QRectF(56, y - 14, 50, 11), Qt::AlignLeft | Qt::AlignVCenter, row.signal);
  p.drawLine(QPointF(47, y), QPointF(104, y));
  Resistor(p, 104, y, 26, "4k7", true);
  p.drawLine(QPointF(130, y), QPointF(163, y));
  // NPN transistor.
  const double bx = 163;
  // The transistor's circle is centred 8 right of the base bar with radius 11, spanning x 160 to
  // 182.
  p.drawEllipse(QPointF(bx + 8, y), 11, 11);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(QPointF(bx, y - 6), QPointF(bx, y + 6));
  p.setPen(line);
  p.drawLine(QPointF(bx, y - 3), QPointF(bx + 10, y - 9));
  // The collector's lead and the emitter's ground stay clear of the rows
  // above and below: a ground symbol must not touch the next row's wire.
  p.drawLine(QPointF(bx + 10, y - 9), QPointF(bx + 10, y - 14));
  // The emitter leg goes down to y + 9 and then to y + 12, where the ground symbol starts.
  p.drawLine(QPointF(bx, y + 3), QPointF(bx + 10, y + 9));
  p.drawLine(QPointF(bx + 10, y + 9), QPointF(bx + 10, y + 12));
  QPainterPath arrow;  // emitter arrow points out of the NPN
  arrow.moveTo(bx + 10, y + 9);
  arrow.lineTo(bx + 4.5, y + 8.3);
  arrow.lineTo(bx + 7.5, y + 4.8);
  arrow.closeSubpath();
  p.fillPath(arrow, Qt::black);
  Ground(p, bx + 10, y + 12);
  // Collector -> LED (cathode towards the transistor) -> R2 -> +V.
  const double ly = y - 14;
  // The triangle's tip and the thick bar are both at x 206, facing left, so the cathode points to
  // the transistor as the comment above says.
  p.drawLine(QPointF(bx + 10, ly), QPointF(206, ly));
  QPainterPath led;
  led.moveTo(206, ly);
  led.lineTo(217, ly - 6);
  led.lineTo(217, ly + 6);
  led.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(led);
  p.setPen(QPen(Qt::black, 1.6));
  p.drawLine(QPointF(206, ly - 6), QPointF(206, ly + 6));
  p.setPen(line);
  for (int k = 0; k < 2; ++k) {  // light leaving the diode
    const double ax = 207 + 5 * k, ay = ly - 8;
    p.drawLine(QPointF(ax, ay), QPointF(ax - 4, ay - 5));
    p.drawLine(QPointF(ax - 4, ay - 5), QPointF(ax - 4, ay - 2.5));
    p.drawLine(QPointF(ax - 4, ay - 5), QPointF(ax - 1.8, ay - 4));
  }
  p.setFont(Font(9, true));
  // The label sits below the LED branch, from ly + 7, clear of the arrows drawn above it.
  p.drawText(QRectF(196, ly + 7, 44, 11), Qt::AlignLeft | Qt::AlignVCenter,
             QString("ch %1").arg(row.channel));
  p.drawLine(QPointF(217, ly), QPointF(236, ly));
  Resistor(p, 236, ly, 26, "330", true);
  // R2 ends at 262; the wire joins the bus at bus_x, and the dot marks the junction.
  p.drawLine(QPointF(262, ly), QPointF(bus_x, ly));
  Dot(p, bus_x, ly);
}

QImage LptSchemePicture() {
  // 320 by 602: the last row is at 70 + 11 * 36.5 = 471.5, the ground row at 508, and the four
  // notes end near 587, leaving a margin at the bottom.
  QImage image = Blank(320, 602, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setFont(Font(12, true));
  p.drawText(QRect(0, 4, 320, 16), Qt::AlignCenter, "Parallel port: 12 light channels");

  const double first_y = 70, step = 36.5, bus_x = 300;
  // The ground row takes the place of a thirteenth channel row, one step below the last.
  const double ground_y = first_y + 12 * step;
  // The 25-pin connector (female socket of the PC, seen from the wiring side).
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(QColor(235, 235, 235));
  // The box runs from 36 to ground_y + 16 = 524, so it encloses every channel contact and the
  // ground row.
  p.drawRoundedRect(QRectF(6, 36, 46, ground_y - 36 + 16), 6, 6);
  p.setFont(Font(9, true));
  p.drawText(QRectF(6, 38, 46, 11), Qt::AlignCenter, "DB-25");
  p.setFont(Font(8));
  p.drawText(QRectF(6, 48, 46, 10), Qt::AlignCenter, "pin");

  // The supply bus.
  p.setPen(QPen(Qt::black, 1.5));
  // The bus stops at 70 + 11 * 36.5 - 14 = 457.5, the LED wire of the last row, so it does not
  // reach past the last junction.
  p.drawLine(QPointF(bus_x, 40), QPointF(bus_x, first_y + 11 * step - 14));
  p.setFont(Font(9, true));
  p.drawText(QRectF(250, 26, 68, 12), Qt::AlignRight | Qt::AlignVCenter, "+5 ... 12 V");

  // Row i is drawn at 70 + 36.5i.
  for (int i = 0; i < 12; ++i) DriverStage(p, first_y + i * step, kRows[i], bus_x);

  // Ground pins 18 to 25 to the common ground.
  p.setPen(Qt::black);
  p.setFont(Font(10, true));
  p.drawText(QRectF(8, ground_y - 6, 40, 12), Qt::AlignCenter, "18-25");
  p.setFont(Font(9));
  p.drawText(QRectF(56, ground_y - 14, 120, 11), Qt::AlignLeft | Qt::AlignVCenter, "GND");
  p.drawLine(QPointF(52, ground_y), QPointF(120, ground_y));
  p.drawLine(QPointF(120, ground_y), QPointF(120, ground_y + 4));
  Ground(p, 120, ground_y + 4);
  p.drawText(QRectF(140, ground_y - 6, 178, 12), Qt::AlignLeft | Qt::AlignVCenter,
             "supply 0 V to the same ground");

  // Parts and notes.
  const double ly = ground_y + 24;
  p.setPen(QPen(Qt::black, 1));
  // The separating line sits 6 above the first note, at 526.
  p.drawLine(QPointF(6, ly - 6), QPointF(314, ly - 6));
  p.setFont(Font(10));
  const char* const notes[] = {"T: BC547, 2N2222 or any small NPN; R1 4.7 k\xce\xa9",
                               "R2: 330 \xce\xa9 at 5 V, 560 \xce\xa9 at 9 V, 1 k\xce\xa9 at 12 V",
                               "A lit channel puts its pin high, pins 1, 14, 17 too.",
                               "Channels 1-3 and 16-18 have no pin on this port."};
  // Notes are 14 pixels apart, each 13 high.
  for (int i = 0; i < 4; ++i) {
    p.drawText(QRectF(8, ly + i * 14, 310, 13), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(notes[i]));
  }
  return image;
}

// Reports to stdout on success and stderr on failure, and passes ok back so main can collect every
// result with &=.
bool Check(bool ok, const std::string& path) {
  std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 for wrong arguments, 1 if any write failed, 0 otherwise.
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: picture_gen ASSETS_DIR [PREVIEW_DIR]\n");
    return 2;
  }
  // Set before QGuiApplication is built, so no display is needed, and it replaces any platform
  // already set in the environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string dir = argv[1];
  const std::string pictures = dir + "/pictures/";
  bool ok = true;
  // Previews are drawn with the same arguments as the embedded pictures; the 16-pixel ones are
  // scaled to 64 for viewing. Their save results do not count towards ok.
  if (argc == 3) {
    const std::string preview = std::string(argv[2]) + "/";
    Badge(QColor(40, 170, 60), true).scaled(64, 64).save(QString::fromStdString(preview + "a.png"));
    Badge(QColor(200, 40, 40), false)
        .scaled(64, 64)
        .save(QString::fromStdString(preview + "b.png"));
    LoadEffectPicture().scaled(64, 64).save(QString::fromStdString(preview + "c.png"));
    HelpSidePicture().save(QString::fromStdString(preview + "d.png"));
    LptSchemePicture().save(QString::fromStdString(preview + "e.png"));
    AppIcon(64).save(QString::fromStdString(preview + "icon.png"));
  }
  // Each picture is drawn afresh for each writer, and every write runs even after an earlier one
  // fails, since ok is combined after the call.
  ok &= Check(WriteIco(Badge(QColor(40, 170, 60), true), 32, pictures + "autostart_add.ico"),
              "autostart_add.ico");
  ok &= Check(WriteIco(Badge(QColor(200, 40, 40), false), 24, pictures + "autostart_remove.ico"),
              "autostart_remove.ico");
  ok &= Check(WritePng(LoadEffectPicture(), pictures + "load_effect.png"), "load_effect.png");
  ok &= Check(WriteJpeg(HelpSidePicture(), false, 92, pictures + "help_side.jpg"), "help_side.jpg");
  ok &=
      Check(WriteJpeg(LptSchemePicture(), true, 92, pictures + "lpt_scheme.jpg"), "lpt_scheme.jpg");
  // The icon is drawn at 32 for the ICO and at 64 for the PNG, which goes straight into ASSETS_DIR
  // rather than its pictures folder.
  ok &= Check(WriteIco(AppIcon(32), 24, pictures + "lumiglow.ico"), "lumiglow.ico");
  ok &= Check(WritePng(AppIcon(64), dir + "/lumiglow.png"), "lumiglow.png");
  return ok ? 0 : 1;
}
