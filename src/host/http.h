#pragma once
// HTTP GET of text and pictures for the host runtime. Requests run on libcurl's multi interface,
// which the game polls once per frame; completions are delivered inside that poll, on the game
// thread. The curl and stb_image code lives in http.cpp only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Host;

struct HttpResponse {
  std::string url;
  bool ok = false;     // transfer complete with a 2xx status
  long status = 0;     // HTTP status, 0 when no answer came
  std::string body;    // the bytes as received (text is UTF-8)
  std::string error;   // why it failed, for the debug log
};

// A decoded picture: premultiplied 0xAARRGGBB words, rows top to bottom.
struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct PictureResponse {
  HttpResponse http;   // body emptied once decoded
  bool ok = false;     // downloaded and decoded
  std::string error;
  DecodedPicture picture;
};

class HttpClient {
 public:
  using Done = std::function<void(const HttpResponse&)>;
  virtual ~HttpClient() = default;
  // Starts a GET; `done` is called once, from a later poll().
  virtual void get(const std::string& url, Done done) = 0;
  // Advances every transfer and delivers the finished ones, in the order they finished.
  virtual void poll() = 0;
  virtual size_t active() const = 0;
};

// The libcurl implementation. Bodies over maxBodyBytes are cut off as failures.
inline constexpr size_t kMaxHttpBody = size_t(32) << 20;
std::shared_ptr<HttpClient> makeCurlHttpClient(size_t maxBodyBytes = kMaxHttpBody);
// Polls the client once per frame for as long as it exists.
void pollEveryFrame(Host& host, const std::shared_ptr<HttpClient>& client);

// Pictures larger than this on either side are refused before their pixels are decoded.
inline constexpr int kMaxPictureSide = 4096;
// Decodes PNG, JPEG, GIF (first frame), BMP and the other formats stb_image reads.
PictureResponse decodePicture(const std::string& bytes, int maxSide = kMaxPictureSide);
// GET and decode in one step.
void getPicture(HttpClient& client, const std::string& url, std::function<void(const PictureResponse&)> done);

}  // namespace host
