// Any bytes as a request head and as a stream of client frames: the web
// server's parsing must end without out-of-range reads, and never take a
// frame longer than its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controls/controls.h"
#include "web/web_messages.h"
#include "web/web_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t head = lumiglow::RequestHeadLength(bytes);
  if (head != 0) {
    if (const auto request = lumiglow::ParseRequestHead(bytes.substr(0, head))) {
      request->Header("Host");
      if (const auto key = request->Header("Sec-WebSocket-Key")) lumiglow::WebSocketAccept(*key);
      if (const auto connection = request->Header("Connection"))
        lumiglow::HeaderHasToken(*connection, "upgrade");
    }
  }
  // The same bytes as they would come after the handshake, in two pieces.
  std::string stream(bytes.substr(0, size / 2));
  lumiglow::ClientFrame frame;
  for (int pass = 0; pass < 2; ++pass) {
    for (;;) {
      const lumiglow::FrameRead read =
          lumiglow::ReadClientFrame(stream, lumiglow::kMaxWebCommandLength, frame);
      if (read != lumiglow::FrameRead::kFrame) break;
      if (frame.payload.size() > lumiglow::kMaxWebCommandLength) std::abort();
      if (frame.opcode != lumiglow::kOpText) continue;
      // A text that reaches a box is short and printable, whatever came.
      const auto command = lumiglow::ParseWebCommand(frame.payload);
      if (command && command->text) {
        if (command->text->size() > static_cast<std::size_t>(lumiglow::kOutputTextLongest))
          std::abort();
        for (const char c : *command->text)
          if (c < 0x20 || c > 0x7e) std::abort();
      }
    }
    stream.append(bytes.substr(size / 2));
  }
  return 0;
}
