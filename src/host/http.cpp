/*
 * Runs HTTP GETs on one curl multi handle and turns downloaded bytes into premultiplied pixels.
 * get() puts a Transfer among the running ones or, if it cannot start, straight into the finished
 * queue; poll() drives curl, moves completed transfers to that queue through finish(), then runs
 * their callbacks. Results therefore arrive while somebody polls, which pollEveryFrame arranges.
 * getPicture chains a GET to decodePicture, which checks the announced size before it decodes.
 */
#include "host/http.h"

#include <curl/curl.h>

#include <deque>
#include <mutex>

#include "host/host.h"
#include "base/log.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wsign-compare"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace host {

namespace {

// Held by unique_ptr, so its address stays put while the vector around it grows or shrinks; curl
// keeps raw pointers to the struct and to errbuf.
struct Transfer {
  CURL* easy = nullptr;
  HttpResponse response;
  HttpClient::Done done;
  size_t maxBody = 0;
  bool tooLarge = false;
  char errbuf[CURL_ERROR_SIZE] = {0};
};

// Returning anything but the byte count makes curl abort. The limit is checked before the append,
// so the body never exceeds maxBody: with a limit of 100 and 90 bytes held, a chunk of 10 is kept
// and one of 11 ends the transfer.
size_t writeBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * n;
  if (t->response.body.size() + bytes > t->maxBody) {
    t->tooLarge = true;
    return 0;  // curl stops the transfer with a write error
  }
  t->response.body.append(data, bytes);
  return bytes;
}

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(size_t maxBody) : maxBody_(maxBody) {
    static std::once_flag once;
    // curl's global setup belongs before its other calls; call_once keeps it to one run however
    // many clients are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
  }

  ~CurlHttpClient() override {
    // Easy handles leave the multi handle before either is cleaned up, the order curl asks for.
    // Callbacks still pending are dropped uncalled.
    for (auto& t : transfers_) {
      curl_multi_remove_handle(multi_, t->easy);
      curl_easy_cleanup(t->easy);
    }
    curl_multi_cleanup(multi_);
  }

  void get(const std::string& url, Done done) override {
    auto t = std::make_unique<Transfer>();
    t->response.url = url;
    t->done = std::move(done);
    t->maxBody = maxBody_;
    t->easy = curl_easy_init();
    // A failed start still goes through the finished queue, so the caller hears of it from poll()
    // like any other result.
    if (!t->easy || !multi_) {
      t->response.error = "cannot start a transfer";
      finished_.push_back(std::move(t));
      return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A host that accepts and then goes silent must not hold a request open for ever.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 15L);
    // Less than 1 byte per second for 30 seconds ends the transfer; a slow but moving download has
    // no overall time limit.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "wrendal/" WRENDAL_VERSION);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      t->response.error = "cannot queue the transfer";
      curl_easy_cleanup(e);
      t->easy = nullptr;
      finished_.push_back(std::move(t));
      return;
    }
    transfers_.push_back(std::move(t));
  }

  void poll() override {
    if (multi_ && !transfers_.empty()) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        finish(msg->easy_handle, msg->data.result);
      }
    }
    // Callbacks run after curl is done with its bookkeeping, so they may start new requests.
    while (!finished_.empty()) {
      // Taken out of the queue before the call, since the callback may call get(); a request that
      // fails at once is then delivered in this same loop.
      std::unique_ptr<Transfer> t = std::move(finished_.front());
      finished_.pop_front();
      if (t->done) t->done(t->response);
    }
  }

  size_t active() const override { return transfers_.size() + finished_.size(); }

 private:
  void finish(CURL* easy, CURLcode result) {
    for (size_t i = 0; i < transfers_.size(); ++i) {
      if (transfers_[i]->easy != easy) continue;
      std::unique_ptr<Transfer> t = std::move(transfers_[i]);
      transfers_.erase(transfers_.begin() + long(i));
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      t->response.status = status;
      // Checked before curl's result, because passing the size limit also comes back as a write
      // error, which would hide the cause.
      if (t->tooLarge) {
        t->response.error = "body larger than " + std::to_string(t->maxBody) + " bytes";
      } else if (result != CURLE_OK) {
        t->response.error = t->errbuf[0] ? t->errbuf : curl_easy_strerror(result);
      } else if (status < 200 || status > 299) {
        t->response.error = "HTTP status " + std::to_string(status);
      } else {
        t->response.ok = true;
      }
      // A failed transfer carries no body, so a 404's error page is not handed on as content.
      if (!t->response.ok) t->response.body.clear();
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      t->easy = nullptr;
      finished_.push_back(std::move(t));
      return;
    }
  }

  size_t maxBody_;
  CURLM* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::deque<std::unique_ptr<Transfer>> finished_;
};

}  // namespace

std::shared_ptr<HttpClient> makeCurlHttpClient(size_t maxBodyBytes) {
  return std::make_shared<CurlHttpClient>(maxBodyBytes);
}

void pollEveryFrame(Host& host, const std::shared_ptr<HttpClient>& client) {
  // The poller holds a weak reference and does not keep the client alive; once the client is gone
  // it stays registered and does nothing.
  std::weak_ptr<HttpClient> w = client;
  host.addPoller([w] {
    if (auto c = w.lock()) c->poll();
  });
}

PictureResponse decodePicture(const std::string& bytes, int maxSide) {
  PictureResponse r;
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
    r.error = "no picture data";
    return r;
  }
  auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = int(bytes.size()), w = 0, h = 0, comp = 0;
  // Ask for the size first: a small file can announce a picture far too big to hold.
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) {
    r.error = std::string("not a picture: ") + stbi_failure_reason();
    return r;
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    r.error = "picture too large: " + std::to_string(w) + " x " + std::to_string(h);
    return r;
  }
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
  if (!px) {
    r.error = std::string("cannot decode the picture: ") + stbi_failure_reason();
    return r;
  }
  r.picture.width = w;
  r.picture.height = h;
  r.picture.pixels.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < r.picture.pixels.size(); ++i) {
    // Example: R 200 with A 128 becomes (200 * 128 + 127) / 255 = 100, and with G and B at 0 the
    // word is 0x80640000.
    uint32_t R = px[4 * i], G = px[4 * i + 1], B = px[4 * i + 2], A = px[4 * i + 3];
    // Premultiply with rounding, as the display framework expects.
    R = (R * A + 127) / 255;
    G = (G * A + 127) / 255;
    B = (B * A + 127) / 255;
    r.picture.pixels[i] = A << 24 | R << 16 | G << 8 | B;
  }
  stbi_image_free(px);
  r.ok = true;
  return r;
}

void getPicture(HttpClient& client, const std::string& url, std::function<void(const PictureResponse&)> done) {
  client.get(url, [done = std::move(done)](const HttpResponse& http) {
    PictureResponse r;
    if (http.ok) {
      r = decodePicture(http.body);
    } else {
      r.error = http.error;
    }
    // Attached after decoding, because assigning decodePicture's result replaces the whole
    // response.
    r.http = http;
    r.http.body.clear();
    if (done) done(r);
  });
}

}  // namespace host
