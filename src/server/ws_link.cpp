// The WebSocket protocol through websocketpp's iostream transport: the library parses the
// handshake and the frames and writes its answers through our handler, while the socket itself
// stays with the session (its admission, its deadlines, its writer threads).
#include "server/ws_link.h"

#include <algorithm>
#include <websocketpp/concurrency/none.hpp>
#include <websocketpp/config/core.hpp>
#include <websocketpp/server.hpp>

namespace server {

// One thread per endpoint, no log of the library's own (the session logs, within its budget).
// (Outside an unnamed namespace: the library reads some of its constants only in some builds.)
struct WsConfig : websocketpp::config::core {
  // The base config builds its transport from its own concurrency and log types, so a derived
  // config has to repeat these typedefs and rebuild transport_config from them. Changing
  // concurrency_type alone would leave the transport on the base's types.
  typedef WsConfig type;
  // Turns the library's locks into no-ops: an endpoint and its links must not be used from two
  // threads at once.
  typedef websocketpp::concurrency::none concurrency_type;
  typedef websocketpp::log::basic<concurrency_type, websocketpp::log::elevel> elog_type;
  typedef websocketpp::log::basic<concurrency_type, websocketpp::log::alevel> alog_type;
  struct transport_config : websocketpp::config::core::transport_config {
    typedef WsConfig::concurrency_type concurrency_type;
    typedef WsConfig::elog_type elog_type;
    typedef WsConfig::alog_type alog_type;
    static const bool enable_multithreading = false;
  };
  typedef websocketpp::transport::iostream::endpoint<transport_config> transport_type;
  static const websocketpp::log::level elog_level = websocketpp::log::elevel::none;
  static const websocketpp::log::level alog_level = websocketpp::log::alevel::none;
  static const bool enable_multithreading = false;
  // a handshake has no body; nothing else comes as HTTP
  static const size_t max_http_body_size = 1024;
  // held inline by every connection, a few thousand of them in a handshake flood: a session
  // reads at most 4 KiB at a time anyway
  static const size_t connection_read_buffer_size = 4096;
};

using WsServer = websocketpp::server<WsConfig>;

// Adding the same origin again changes nothing. The lock lets pages be added while other threads
// check handshakes.
void OriginList::add(const std::string& origin) {
  std::lock_guard<std::mutex> lock(m_);
  if (std::find(origins_.begin(), origins_.end(), origin) == origins_.end()) origins_.push_back(origin);
}

// Compares whole strings, so the same host with another scheme or port is another origin.
bool OriginList::allows(const std::string& origin) const {
  if (origin.empty()) return true;
  std::lock_guard<std::mutex> lock(m_);
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

// Returns a copy, which the caller can walk without the lock.
std::vector<std::string> OriginList::list() const {
  std::lock_guard<std::mutex> lock(m_);
  return origins_;
}

struct WsEndpoint::Impl {
  WsServer server;
};

WsEndpoint::WsEndpoint(std::shared_ptr<const OriginList> origins, WsLimits limits)
    : origins_(std::move(origins)), limits_(limits), impl_(new Impl) {
  impl_->server.clear_access_channels(websocketpp::log::alevel::all);
  impl_->server.clear_error_channels(websocketpp::log::elevel::all);
  impl_->server.set_user_agent("wrendal-server");
}

// Defaulted here, as is WsLink's, because unique_ptr needs the complete Impl to delete it.
WsEndpoint::~WsEndpoint() = default;

// What the library's handlers share with WsLink. They run inside calls such as read_all and send
// and only record what happened; feed turns the flags into a Problem afterwards.
struct WsLink::Impl {
  WsServer::connection_ptr con;
  // Both vectors are borrowed from the caller for the length of one call and are null in between.
  std::vector<uint8_t>* stream = nullptr;
  std::vector<uint8_t>* wire = nullptr;
  size_t sinceWhole = 0;  // bytes read since the last whole binary message
  size_t unfinishedLimit = 0;
  int pings = 0;
  bool opened = false, failed = false, text = false, refused = false;
  std::string origin;
};

// The handlers capture the Impl, whose address stays put, and a raw pointer to the origin list, so
// the endpoint must keep that list alive while a handshake can still arrive.
WsLink::WsLink(WsEndpoint& endpoint) : impl_(new Impl) {
  Impl* i = impl_.get();
  const OriginList* origins = endpoint.origins();
  i->con = endpoint.impl().server.get_connection();
  WsServer::connection_type& con = *i->con;
  con.set_max_message_size(endpoint.limits().maxMessageBytes);
  i->unfinishedLimit = endpoint.limits().maxUnfinishedBytes;
  // Everything the library sends comes through here in order: handshake response, pongs, data and
  // close frames. Bytes written while no vector is lent are dropped.
  con.set_write_handler([i](websocketpp::connection_hdl, const char* p, size_t n) {
    if (i->wire) i->wire->insert(i->wire->end(), p, p + n);
    return std::error_code();
  });
  // Runs before the handshake is answered; returning false makes the library send the 403 instead
  // of the upgrade. Without an origin list every page is let in.
  con.set_validate_handler([i, origins](websocketpp::connection_hdl) {
    i->origin = i->con->get_origin();
    if (origins && !origins->allows(i->origin)) {
      i->refused = true;
      i->con->set_status(websocketpp::http::status_code::forbidden);
      return false;
    }
    return true;
  });
  con.set_open_handler([i](websocketpp::connection_hdl) { i->opened = true; });
  con.set_fail_handler([i](websocketpp::connection_hdl) { i->failed = true; });
  con.set_message_handler([i](websocketpp::connection_hdl, WsServer::message_ptr m) {
    if (m->get_opcode() != websocketpp::frame::opcode::binary) {
      i->text = true;
      return;
    }
    const std::string& payload = m->get_payload();
    if (i->stream) i->stream->insert(i->stream->end(), payload.begin(), payload.end());
    // feed adds a whole read before parsing it, so bytes of the next message that came in the same
    // read are not counted.
    i->sinceWhole = 0;
  });
  con.set_ping_handler([i](websocketpp::connection_hdl, std::string) {
    ++i->pings;
    return true;  // the library answers with a pong
  });
  // Comes last, so that the handlers are in place before the connection starts to take the
  // handshake.
  con.start();
}

WsLink::~WsLink() = default;

bool WsLink::feed(const uint8_t* data, size_t n, std::vector<uint8_t>& stream, std::vector<uint8_t>& wire) {
  if (ended()) return false;
  Impl& i = *impl_;
  i.stream = &stream;
  i.wire = &wire;
  i.sinceWhole += n;
  i.con->read_all(reinterpret_cast<const char*>(data), n);
  // Stays true once set, even if the same read that finished the handshake also ended the
  // connection; the tests below rely on it to tell a failed handshake from a later close.
  open_ = open_ || i.opened;
  std::error_code ec;
  const auto state = i.con->get_state();
  // Tested first because a refused handshake also ends as a failed connection and would otherwise
  // be reported as a bad one.
  if (i.refused) {
    problem_ = Problem::ForeignOrigin;
    detail_ = i.origin;
  } else if (i.failed || (!open_ && state == websocketpp::session::state::closed)) {
    problem_ = Problem::BadHandshake;
    detail_ = i.con->get_ec() ? i.con->get_ec().message() : "not a WebSocket handshake";
  } else if (i.text) {
    problem_ = Problem::TextMessage;
    // The close frame lands in wire, which is still lent at this point.
    i.con->close(websocketpp::close::status::unsupported_data, "binary messages only", ec);
  } else if (open_ && state != websocketpp::session::state::open) {
    // the library closes on a frame it cannot take, with the code that says why
    const auto code = i.con->get_local_close_code();
    if (code == websocketpp::close::status::message_too_big) problem_ = Problem::TooBig;
    else if (code == websocketpp::close::status::protocol_error ||
             code == websocketpp::close::status::invalid_payload)
      problem_ = Problem::ProtocolError;
    else problem_ = Problem::Left;
    // For Left this is the reason the peer gave; for the others, the one the library put in its
    // own close.
    detail_ = problem_ == Problem::Left ? i.con->get_remote_close_reason() : i.con->get_local_close_reason();
  } else if (i.sinceWhole > i.unfinishedLimit) {
    // With the default limit of 16384, four reads of 4096 bytes just fit and a fifth ends the link
    // with "20480 bytes". Handshake bytes count too, since opening does not reset the sum.
    problem_ = Problem::Unfinished;
    detail_ = std::to_string(i.sinceWhole) + " bytes";
    // Before the handshake is done no close frame can be sent, so the link just ends.
    if (open_) i.con->close(websocketpp::close::status::policy_violation, "nothing whole", ec);
  }
  i.stream = i.wire = nullptr;
  return !ended();
}

// The library writes the frame during the call to its send, so wire need only be lent around it.
void WsLink::send(const uint8_t* data, size_t n, std::vector<uint8_t>& wire) {
  if (!open_ || ended() || n == 0) return;
  Impl& i = *impl_;
  i.wire = &wire;
  i.con->send(data, n, websocketpp::frame::opcode::binary);
  i.wire = nullptr;
}

void WsLink::close(bool goingAway, std::vector<uint8_t>& wire) {
  if (!open_ || ended()) return;
  Impl& i = *impl_;
  i.wire = &wire;
  std::error_code ec;
  i.con->close(goingAway ? websocketpp::close::status::going_away : websocketpp::close::status::policy_violation,
               goingAway ? "server stopping" : "closed by the server", ec);
  i.wire = nullptr;
  // Left also stands for a close from this side, with detail_ empty. From here feed and send do
  // nothing, so the peer's answering close is not read.
  problem_ = Problem::Left;
}

// Resets the count, so each ping is reported once: after three pings this gives 3, then 0.
int WsLink::takePings() {
  const int n = impl_->pings;
  impl_->pings = 0;
  return n;
}

const char* wsProblemName(WsLink::Problem p) {
  switch (p) {
    case WsLink::Problem::None: return "none";
    case WsLink::Problem::Left: return "left";
    case WsLink::Problem::BadHandshake: return "bad handshake";
    case WsLink::Problem::ForeignOrigin: return "foreign origin";
    case WsLink::Problem::TextMessage: return "text message";
    case WsLink::Problem::TooBig: return "message too big";
    case WsLink::Problem::Unfinished: return "nothing whole";
    case WsLink::Problem::ProtocolError: return "protocol error";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new Problem lacks a name.
  return "?";
}

}  // namespace server
