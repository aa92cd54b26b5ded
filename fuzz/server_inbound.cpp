// One client's stream as the game server decodes it: frames with 4-byte headers (2-byte ones
// after the login from version 7 on), "c", the answer to the challenge, the login packet, then
// headings, boosts, pings and the victory message at the protocol the first input byte picks.
// A wrong answer is fuzzed too, but the stream goes on to the login either way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "proto/challenge.h"
#include "proto/constants.h"
#include "proto/frame.h"
#include "proto/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int protocol = data[0] % 11 + 1;
  static const std::vector<uint8_t> challenge = [] {
    std::vector<uint8_t> c(24);
    for (size_t i = 0; i < c.size(); ++i) c[i] = uint8_t(i * 73 + 11);
    return c;
  }();
  proto::FrameAssembler frames;
  int width = proto::kDefaultHeaderBytes;
  int state = 0;
  frames.append(data + 1, size - 1);
  frames.drain([&] { return width; },
               [&](std::vector<uint8_t>&& f) {
                 switch (state) {
                   case 0: {
                     proto::HelloMessage hello;
                     if (proto::decode(f.data(), f.size(), protocol, hello)) state = 1;
                     break;
                   }
                   case 1:
                     (void)proto::verifyChallengeAnswer(challenge.data(), challenge.size(),
                                                        std::string_view(reinterpret_cast<const char*>(f.data()), f.size()));
                     state = 2;
                     break;
                   case 2: {
                     proto::LoginMessage login;
                     if (!proto::decode(f.data(), f.size(), protocol, login)) break;
                     if (login.nick.size() > f.size() || login.skin < 0 || login.skin > 255) std::abort();
                     state = 3;
                     if (protocol >= proto::kShortHeaderFromVersion) width = 2;
                     break;
                   }
                   default: {
                     proto::ClientMessage m = proto::decodeClientMessage(f.data(), f.size(), protocol);
                     if (m.kind == proto::ClientMessage::Kind::Heading &&
                         m.heading.steps > proto::headingStepsPerTurn(protocol))
                       std::abort();
                     if (m.kind == proto::ClientMessage::Kind::Victory && m.victory.text.size() > f.size()) std::abort();
                   }
                 }
               },
               512);
  return 0;
}
