// The server-select dialog. Every server list adds the hosts not seen before; each listed server
// is pinged by its own probe on the ping port (three round trips), the list is kept sorted by the
// mean round trip, and the visible page shows ten servers with their ping and signal bars. The
// pick is the server itself, so re-sorting while answers arrive never changes it.
//
//   addButtons        the controls, the label and ten empty entries
//   addServerInfo     new hosts of a server list, then a new ping pass
//   resetPingServers  one probe per server
//   updatePageInfo    arrows, page indicator, sort, the ten entries
//   pickSlot          the player's pick, or automatic for an empty entry
#include "ui/select_server.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/log.h"
#include "host/bitmap.h"
#include "net/mode4_socket.h"
#include "net/net_client.h"
#include "render/interface_art_state.h"
#include "render/render_state.h"
#include "ui/menus.h"

namespace wrendal {

namespace {

constexpr uint8_t kPing = 112;  // "p"
constexpr size_t kSamples = 3;
constexpr double kNoAnswer = 100000;
constexpr uint32_t kBarLit = 0x47E241, kBarDark = 0x969BA3, kPingBlue = 0x7AE4FF;

// A rounded rectangle of w × h at (x, y), corner radius r.
host::Path roundedRect(double x, double y, double w, double h, double r) {
  host::Path p;
  p.moveTo(x + r, y);
  p.lineTo(x + w - r, y);
  p.curveTo(x + w, y, x + w, y + r);
  p.lineTo(x + w, y + h - r);
  p.curveTo(x + w, y + h, x + w - r, y + h);
  p.lineTo(x + r, y + h);
  p.curveTo(x, y + h, x, y + h - r);
  p.lineTo(x, y + r);
  p.curveTo(x, y, x + r, y);
  p.close();
  return p;
}

std::shared_ptr<gpu::Texture> textureOf(const host::Bitmap& bm) {
  if (bm.empty()) return nullptr;
  return std::make_shared<gpu::Texture>(bm.width(), bm.height(), bm.premultipliedPixels(), false);
}

// The entry's plate, drawn at double resolution: a dark violet bar with a lighter rim.
std::shared_ptr<gpu::Texture> plateTexture(int w, int h) {
  host::Bitmap bm(2 * w, 2 * h);
  if (bm.empty()) return nullptr;
  const host::Path shape = roundedRect(3, 3, 2 * w - 6, 2 * h - 6, 22);
  bm.fillPath(shape, host::Fill::vertical(0, 2 * h, {{0, 0x43367A, 1}, {255, 0x2A2052, 1}}));
  host::Stroke rim;
  rim.width = 3;
  rim.rgb = 0x6F60B8;
  bm.strokePath(shape, rim);
  return textureOf(bm);
}

// The ring that marks the picked server's entry.
std::shared_ptr<gpu::Texture> ringTexture(int w, int h) {
  host::Bitmap bm(2 * w + 16, 2 * h + 16);
  if (bm.empty()) return nullptr;
  host::Stroke ring;
  ring.width = 6;
  ring.rgb = kPingBlue;
  bm.strokePath(roundedRect(5, 5, 2 * w + 6, 2 * h + 6, 26), ring);
  return textureOf(bm);
}

std::string ipText(const std::string& ip, double& size) {
  size = 24;
  if (ip.size() > 26) {
    size = 14;
    return ip.substr(0, 23) + "...";
  }
  if (ip.size() > 15) size = 14;
  return ip;
}

}  // namespace

SelectServer::SelectServer(Menus& m) : menus(m), alive_(m.alive) {
  name = "select_server_layer";
  visible = false;
}

SelectServer::~SelectServer() {
  // Only while the menus are still there do they hold a pointer to us.
  if (!alive_.expired() && menus.select_server == this) menus.select_server = nullptr;
}

void SelectServer::dropProbes() {
  for (auto& s : serversInfo) s->ps.reset();
}

void SelectServer::addButtons() {
  Menus& m = menus;
  selectserversclosebtn.name = "selectserversclosebtn";
  m.makeTextBtn(selectserversclosebtn, this, "X", 0xFFFFFF, 25);
  selectserversclosebtn.clicked = [this] { clickClose(); };
  selectserversokbtn.name = "selectserversokbtn";
  m.makeTextBtn(selectserversokbtn, this, "PLAY", 0xFFFFFF, 25, 0xE84F29, 0xDD3C13);
  selectserversokbtn.clicked = [this] { clickPlay(); };
  selectserversrefreshbtn.name = "selectserversrefreshbtn";
  m.makeTextBtn(selectserversrefreshbtn, this, "Refresh");
  selectserversrefreshbtn.clicked = [this] { resetPingServers(); };

  const gpu::SubTexture arrow = artOf(m.art.next_t, 128, 128);
  m.makeImageBtn(prevserverbtn, "prevserverbtn", this, arrow, 0.6);
  prevserverbtn.ii->scaleX = -0.6f;
  m.makeImageBtn(nextserverbtn, "nextserverbtn", this, arrow, 0.6);
  prevserverbtn.clicked = [this] {
    --currentPage;
    updatePageInfo();
  };
  nextserverbtn.clicked = [this] {
    ++currentPage;
    updatePageInfo();
  };

  auto label = std::make_unique<gpu::QuadBatch>();
  label->name = "server_selected_batch";
  server_selected_batch = addChild(std::move(label));
  auto pages = std::make_unique<gpu::QuadBatch>();
  pages->name = "pages_batch";
  pages_batch = addChild(std::move(pages));

  // ten entries, sharing one plate, one ring and one white square for the bars
  auto plate = plateTexture(bgWidth, bgHeight);
  auto ring = ringTexture(bgWidth, bgHeight);
  white_ = std::make_shared<gpu::Texture>(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu), false);
  for (int k = 0; k < 10; ++k) {
    ServerButton& b = ipButtons[k];
    b.btnIndex = k;
    b.name = "ipbtn" + std::to_string(k);
    auto holder = Menus::newSprite();
    holder->name = b.name;
    gpu::SubTexture plateTex = plate ? gpu::SubTexture(plate) : gpu::SubTexture();
    if (!plate) {
      plateTex.w = float(2 * bgWidth);
      plateTex.h = float(2 * bgHeight);
    }
    auto bg = std::make_unique<gpu::Image>(plateTex);
    bg->name = "plate";
    bg->setScale(0.5f);
    b.bg = holder->addChild(std::move(bg));
    auto pick = std::make_unique<gpu::Image>(ring ? gpu::SubTexture(ring) : gpu::SubTexture());
    pick->name = "picked";
    pick->setScale(0.5f);
    pick->setPosition(-4, -4);
    pick->visible = false;
    b.picked = holder->addChild(std::move(pick));
    auto qb = [&](const char* n) {
      auto q = std::make_unique<gpu::QuadBatch>();
      q->name = n;
      return holder->addChild(std::move(q));
    };
    b.ip_batch = qb("ip");
    b.ping_batch = qb("ping");
    b.bars_batch = qb("bars");
    b.ii = b.bg;
    b.colorable = {b.bg};
    b.layer = this;
    b.holder = addChild(std::move(holder));
    b.clicked = [this, k] { pickSlot(k); };
    m.makeBtn(b);
  }
  drawSelectedLabel();
  updatePageInfo();
  enableControls(false);

  m.select_server_dialog.enable = [this] { enableControls(true); };
  m.select_server_dialog.opened = [this] { updatePageInfo(); };
  m.select_server_dialog.disable = [this] { enableControls(false); };
  m.net.addServerInfo = [this](const std::vector<std::shared_ptr<ServerRecord>>& records, bool ipv6) {
    addServerInfo(records, ipv6);
  };
  // connect asks for the pick, the HUD shows it
  m.net.getSelectedServer = [this]() -> std::optional<PickedServer> {
    if (!currentServer) return std::nullopt;
    return PickedServer{currentServer->ipAddress, currentServer->port};
  };
}

void SelectServer::enableIpButtons(bool on) {
  for (ServerButton& b : ipButtons) {
    if (on)
      menus.enableBtn(b);
    else
      menus.disableBtn(b);
  }
}

void SelectServer::enableControls(bool on) {
  Menus& m = menus;
  for (Button* b : {&selectserversclosebtn, &selectserversokbtn, &selectserversrefreshbtn}) {
    if (on) m.enableBtn(*b);
    else m.disableBtn(*b);
  }
  if (on) {
    updatePageInfo();  // the arrows, as far as the page allows
  } else {
    m.disableBtn(prevserverbtn);
    m.disableBtn(nextserverbtn);
  }
  enableIpButtons(on);
}

void SelectServer::addServerInfo(const std::vector<std::shared_ptr<ServerRecord>>& records, bool /*ipv6*/) {
  for (size_t i = records.size(); i-- > 0;) {
    const ServerRecord* r = records[i].get();
    // IPv6 hosts are written out in full, far longer than any IPv4 one, and are never listed.
    if (!r || r->ip.size() >= 16) continue;
    bool known = std::any_of(serversInfo.begin(), serversInfo.end(),
                             [&](const std::shared_ptr<ServerInfo>& s) { return s->ipAddress == r->ip; });
    if (known) continue;
    auto s = std::make_shared<ServerInfo>();
    s->ipAddress = r->ip;
    s->port = r->po;
    serversInfo.push_back(std::move(s));
  }
  maxPage = std::max(1, int((serversInfo.size() + 9) / 10));
  updatePageInfo();
  resetPingServers();
}

ServerInfo* SelectServer::ownerOf(const Mode4Socket* ps) {
  for (auto& s : serversInfo)
    if (s->ps.get() == ps) return s.get();
  return nullptr;
}

void SelectServer::resetPingServers() {
  Menus& m = menus;
  for (auto& sp : serversInfo) {
    ServerInfo& s = *sp;
    // Replacing the probe of an earlier pass closes it: its answers would be ignored anyway.
    s.pingTime = kNoAnswer;
    s.pingsTime.clear();
    s.signalStrength = 0;
    s.ps.reset();
    // a fresh probe for this server
    auto ps = std::make_shared<Mode4Socket>(&m.net.tcpService());
    // A probe that fails leaves its server at "Ping...".
    ps->onClose = [](Mode4Socket&) {};
    ps->onError = [](Mode4Socket&, const std::string&) {};
    // once connected, the first ping
    ps->onConnect = [this](Mode4Socket& sock) {
      ServerInfo* owner = ownerOf(&sock);
      if (!owner) {
        sock.close();
        return;
      }
      owner->lastPingTime = menus.stg.nowMs();
      sock.sendBytes(&kPing, 1);
    };
    // each echo is one sample; the probe ends after the last
    ps->receive = [this](Mode4Socket& sock, const std::vector<uint8_t>& frame) {
      if (frame.empty() || frame[0] != kPing) return;
      ServerInfo* owner = ownerOf(&sock);
      if (!owner) return;
      const double now = menus.stg.nowMs();
      owner->pingsTime.push_back(now - owner->lastPingTime);
      owner->lastPingTime = now;
      if (owner->pingsTime.size() < kSamples) {
        sock.sendBytes(&kPing, 1);
      } else {
        sock.close();
        owner->ps.reset();  // may drop the last reference; Mode4Socket keeps itself alive meanwhile
      }
      std::string text;
      getAveragePingTime(*owner, text);
      updatePageInfo();
    };
    s.ps = ps;
    ps->connect(s.ipAddress, m.net.ping_port);
  }
  updatePageInfo();
}

void SelectServer::getAveragePingTime(ServerInfo& s, std::string& text) const {
  if (s.pingsTime.empty()) {
    s.pingTime = kNoAnswer;
    text = "Ping...";
    return;
  }
  double sum = 0;
  for (double t : s.pingsTime) sum += t;
  s.pingTime = sum / double(s.pingsTime.size());
  text = "Ping time: " + std::to_string((long long)std::floor(s.pingTime)) + " ms";
}

void SelectServer::sortServersInfo() {
  const size_t n = serversInfo.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (serversInfo[i]->pingTime > serversInfo[j]->pingTime) std::swap(serversInfo[i], serversInfo[j]);
  if (n == 0 || serversInfo[0]->pingTime >= kNoAnswer) {
    bestPingTime = worstPingTime = -1;
    return;
  }
  bestPingTime = serversInfo[0]->pingTime;
  worstPingTime = bestPingTime;
  for (size_t i = 0; i < n && serversInfo[i]->pingTime < kNoAnswer; ++i) worstPingTime = serversInfo[i]->pingTime;
}

void SelectServer::updateSignalStrength(ServerInfo& s, double best, double worst) const {
  s.signalStrength = 0;
  if (s.pingTime >= kNoAnswer || best == -1) return;
  const double step = (worst - best) / 5;
  // the slowest answered server shows no bar, whatever the rounding of the steps
  if (step > 0 && s.pingTime >= worst) return;
  for (int k = 0; k <= 5; ++k) {
    if (best + k * step <= s.pingTime && s.pingTime < best + (k + 1) * step) {
      s.signalStrength = 5 - k;
      return;
    }
  }
}

void SelectServer::updatePageInfo() {
  Menus& m = menus;
  // The arrows take touches only while the dialog is up: a hidden enabled button would catch
  // touches meant for the menu or the game.
  const bool live = m.select_server_shown && !m.hiding_select_server;
  if (live) {
    m.enableBtn(prevserverbtn);
    m.enableBtn(nextserverbtn);
  }
  if (currentPage <= 1) {
    currentPage = 1;
    m.disableBtn(prevserverbtn);
  }
  if (currentPage >= maxPage) {
    currentPage = maxPage;
    m.disableBtn(nextserverbtn);
  }
  if (pages_batch) {
    pages_batch->clear();
    m.font.drawText(std::to_string(currentPage) + "/" + std::to_string(maxPage), pages_batch, 0, 0,
                    {.size = 20, .colour = 0xFFFFFF, .alpha = 0.8, .align = TextAlign::centre});
  }
  if (prevserverbtn.ii) prevserverbtn.ii->alpha = prevserverbtn.disabled ? 0.3f : 1.0f;
  if (nextserverbtn.ii) nextserverbtn.ii->alpha = nextserverbtn.disabled ? 0.3f : 1.0f;
  sortServersInfo();
  for (int k = 0; k < 10; ++k) {
    size_t idx = size_t(currentPage - 1) * 10 + size_t(k);
    drawSlot(ipButtons[k], idx < serversInfo.size() ? serversInfo[idx].get() : nullptr);
  }
}

void SelectServer::drawSlot(ServerButton& b, ServerInfo* cs) {
  Menus& m = menus;
  b.ip_batch->clear();
  b.ping_batch->clear();
  b.bars_batch->clear();
  b.picked->visible = cs && cs == currentServer.get();
  b.bg->alpha = cs ? 1.0f : 0.45f;
  if (!cs) return;
  ServerInfo& info = *cs;
  std::string ping;
  getAveragePingTime(info, ping);
  updateSignalStrength(info, bestPingTime, worstPingTime);

  double size = 24;
  const std::string ip = ipText(info.ipAddress, size);
  const double cx = bgWidth / 2.0;
  m.font.drawText(ip, b.ip_batch, cx, size == 24 ? 5 : 11,
                  {.size = size, .colour = 0xFFFFFF, .align = TextAlign::centre});
  m.font.drawText(ping, b.ping_batch, cx - 16, 34, {.size = 15, .colour = kPingBlue, .align = TextAlign::centre});
  // five bars on one base line, right of the ping text
  const double base = bgHeight - 9.0, x0 = bgWidth - 44.0;
  for (int i = 1; i <= 5; ++i) {
    gpu::Image bar{gpu::SubTexture(white_)};
    bar.scaleX = 4.0f / 4;
    bar.scaleY = float(4 + 4 * i) / 4;
    bar.x = float(x0 + (i - 1) * 6);
    bar.y = float(base - (4 + 4 * i));
    bar.color = i <= info.signalStrength ? kBarLit : kBarDark;
    b.bars_batch->addImage(bar);
  }
}

void SelectServer::drawSelectedLabel() {
  if (!server_selected_batch) return;
  server_selected_batch->clear();
  std::string text = currentServer ? "Server: " + currentServer->ipAddress : "Server: Auto";
  menus.font.drawText(text, server_selected_batch, 0, 0, {.size = 22, .colour = 0xFFFFFF, .align = TextAlign::centre});
}

void SelectServer::pickSlot(int k) {
  size_t idx = size_t(currentPage - 1) * 10 + size_t(k);
  currentServer = idx < serversInfo.size() ? serversInfo[idx] : nullptr;
  drawSelectedLabel();
  updatePageInfo();
}

void SelectServer::clickClose() {
  if (!menus.select_server_shown || menus.hiding_select_server) return;
  menus.hiding_select_server = true;
}

void SelectServer::clickPlay() {
  Menus& m = menus;
  if (!m.select_server_shown || m.hiding_select_server) return;
  m.hiding_select_server = true;
  // as the menu's play button does: the menu is put away and the spinner turns while connecting
  m.menuToGame();
  m.net.connect();
}

void SelectServer::orderButtons(double width, double height) {
  // two columns either side of the centre line, five rows centred vertically; the list reads left
  // to right, then down
  (void)width;
  (void)height;
  const double colGap = 30, rowGap = 10;
  const double top = -(5 * bgHeight + 4 * rowGap) / 2;
  for (int k = 0; k < 10; ++k) {
    const int row = k / 2, col = k % 2;
    const double x = col == 0 ? -colGap / 2 - bgWidth : colGap / 2;
    const double y = top + row * (bgHeight + rowGap);
    if (ipButtons[k].holder) ipButtons[k].holder->setPosition(float(x), float(y));
  }
  if (server_selected_batch) server_selected_batch->setPosition(0, float(top - 38));
  // the page indicator under the left column, clear of PLAY and Refresh on the right
  if (pages_batch) pages_batch->setPosition(float(-colGap / 2 - bgWidth / 2.0), float(top + 5 * bgHeight + 4 * rowGap + 12));
}

}  // namespace wrendal

namespace wrendal {

void Menus::buildSelectServerDialog() {
  if (!select_server) return;
  auto bg = std::make_unique<gpu::Image>(artOf(art.ssbg_t, 24, 24));
  bg->name = "ssbg_ii";
  select_server->ssbg_ii = select_server->addChild(std::move(bg));
  select_server->addButtons();
}

}  // namespace wrendal
