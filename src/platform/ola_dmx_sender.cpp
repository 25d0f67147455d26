#include "platform/ola_dmx_sender.h"

#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>

#include <thread>

namespace lumiglow {
namespace {

constexpr std::chrono::milliseconds kSettleTime{100};

}  // namespace

OlaDmxSender::OlaDmxSender() = default;

OlaDmxSender::~OlaDmxSender() {
  Disconnect();
}

bool OlaDmxSender::Connect() {
  Disconnect();
  ola::client::StreamingClient::Options options;
  options.auto_start = false;  // never start a daemon behind the user's back
  client_ = std::make_unique<ola::client::StreamingClient>(options);
  if (client_->Setup()) return true;
  client_.reset();
  return false;
}

bool OlaDmxSender::Send(uint32_t universe, const std::array<uint8_t, kDmxUniverseSize>& slots) {
  if (!client_) return false;
  ola::DmxBuffer buffer(slots.data(), static_cast<unsigned int>(slots.size()));
  return client_->SendDmx(universe, buffer);
}

void OlaDmxSender::SettleLastFrame() {
  // The streaming client has no answer to wait for; under load olad was seen
  // to lose the exit's blackout when the process ended at once after it.
  if (client_) std::this_thread::sleep_for(kSettleTime);
}

void OlaDmxSender::Disconnect() {
  if (!client_) return;
  client_->Stop();
  client_.reset();
}

}  // namespace lumiglow
