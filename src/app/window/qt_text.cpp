/*
 * Converts texts between the program's CP1251 strings and Qt's QString through UTF-8, and converts
 * colours to and from an int with red in the low byte.
 */
#include "app/window/qt_text.h"

#include "texts/cp1251.h"

namespace lumiglow {

QString QtText(const std::string& cp1251) {
  return QString::fromStdString(Utf8FromCp1251(cp1251));
}

std::string Cp1251Text(const QString& text) {
  return Cp1251FromUtf8(text.toStdString());
}

QColor QtColour(int value) {
  // For example, 0x0080FF gives red 255, green 128 and blue 0; ColourValue packs the channels back
  // the same way.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int ColourValue(const QColor& colour) {
  return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

}  // namespace lumiglow
