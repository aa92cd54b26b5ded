#include "loadtest/ws_client.h"

#include <websocketpp/client.hpp>
#include <websocketpp/concurrency/none.hpp>
#include <websocketpp/config/core.hpp>
#include <websocketpp/random/random_device.hpp>

namespace loadtest {

// One thread, no log of the library's own, masks from a real random source. (Outside an unnamed
// namespace: the library reads some of these constants only in some builds.)
struct WsClientConfig : websocketpp::config::core {
  typedef WsClientConfig type;
  typedef websocketpp::concurrency::none concurrency_type;
  typedef websocketpp::log::basic<concurrency_type, websocketpp::log::elevel> elog_type;
  typedef websocketpp::log::basic<concurrency_type, websocketpp::log::alevel> alog_type;
  typedef websocketpp::random::random_device::int_generator<uint32_t, concurrency_type> rng_type;
  struct transport_config : websocketpp::config::core::transport_config {
    typedef WsClientConfig::concurrency_type concurrency_type;
    typedef WsClientConfig::elog_type elog_type;
    typedef WsClientConfig::alog_type alog_type;
    static const bool enable_multithreading = false;
  };
  typedef websocketpp::transport::iostream::endpoint<transport_config> transport_type;
  static const websocketpp::log::level elog_level = websocketpp::log::elevel::none;
  static const websocketpp::log::level alog_level = websocketpp::log::alevel::none;
  static const bool enable_multithreading = false;
};

using Endpoint = websocketpp::client<WsClientConfig>;

struct WsClient::Impl {
  Endpoint endpoint;
  Endpoint::connection_ptr con;
  std::vector<uint8_t>* stream = nullptr;
  std::vector<uint8_t>* wire = nullptr;
  bool opened = false, failed = false;
};

WsClient::WsClient(const std::string& uri, std::vector<uint8_t>& wire) : impl_(new Impl) {
  Impl* i = impl_.get();
  i->endpoint.clear_access_channels(websocketpp::log::alevel::all);
  i->endpoint.clear_error_channels(websocketpp::log::elevel::all);
  i->endpoint.set_user_agent("wrendal-loadtest");
  std::error_code ec;
  i->con = i->endpoint.get_connection(uri, ec);
  if (ec || !i->con) {
    ended_ = true;
    return;
  }
  i->con->set_write_handler([i](websocketpp::connection_hdl, const char* p, size_t n) {
    if (i->wire) i->wire->insert(i->wire->end(), p, p + n);
    return std::error_code();
  });
  i->con->set_open_handler([i](websocketpp::connection_hdl) { i->opened = true; });
  i->con->set_fail_handler([i](websocketpp::connection_hdl) { i->failed = true; });
  i->con->set_message_handler([i](websocketpp::connection_hdl, Endpoint::message_ptr m) {
    const std::string& payload = m->get_payload();
    if (i->stream && m->get_opcode() == websocketpp::frame::opcode::binary)
      i->stream->insert(i->stream->end(), payload.begin(), payload.end());
  });
  i->wire = &wire;
  i->endpoint.connect(i->con);
  i->wire = nullptr;
}

WsClient::~WsClient() = default;

bool WsClient::feed(const uint8_t* data, size_t n, std::vector<uint8_t>& stream, std::vector<uint8_t>& wire) {
  if (ended_) return false;
  Impl& i = *impl_;
  i.stream = &stream;
  i.wire = &wire;
  i.con->read_all(reinterpret_cast<const char*>(data), n);
  i.stream = i.wire = nullptr;
  open_ = open_ || i.opened;
  ended_ = i.failed || i.con->get_state() != (open_ ? websocketpp::session::state::open
                                                     : websocketpp::session::state::connecting);
  return !ended_;
}

void WsClient::send(const uint8_t* data, size_t n, std::vector<uint8_t>& wire) {
  if (!open_ || ended_ || n == 0) return;
  impl_->wire = &wire;
  impl_->con->send(data, n, websocketpp::frame::opcode::binary);
  impl_->wire = nullptr;
}

}  // namespace loadtest
