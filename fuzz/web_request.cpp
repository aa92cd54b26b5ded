// Raw bytes of HTTP clients, answered by the web host through its real routes (one or several
// requests in a row, as on a kept-alive connection), and the gate's test for a whole request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/log.h"
#include "server/http_gate.h"
#include "server/web_host.h"

namespace {

server::WebHost& webHost() {
  static server::WebHost* host = [] {
    base::setLogOff();
    server::ServerConfig cfg;
    cfg.webPort = 0;  // a real listener on a free port, never used: the routes are what count
    cfg.buttons = "pic.png$https://example.org/";
    cfg.token = "fuzz-token";  // so that registrations are read, not refused at the door
    auto* h = new server::WebHost(cfg, server::makeWebContent(cfg), std::make_shared<server::ServerRegistry>());
    if (!h->start()) std::abort();
    return h;
  }();
  return *host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  size_t whole = server::wholeRequestLength(in, 1024);
  if (whole > in.size()) std::abort();
  std::string out = webHost().answerRaw(in);
  if (!out.empty() && out.rfind("HTTP/1.1 ", 0) != 0) std::abort();
  return 0;
}
