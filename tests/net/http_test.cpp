/*
 * Runs the curl HTTP client and the picture loader against the fixture's web host. A test first
 * registers paths and contents with web.set(), then starts its requests, whose callbacks store
 * results in locals of the test. Nothing completes until pump() calls poll() repeatedly, so
 * results are checked only after the pump condition holds. The last test skips the network and
 * hands bytes directly to the decoder.
 */
#include "host/http.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/png_writer.h"
#include "net_test_util.h"
#include "web_host_fixture.h"

namespace {

// Packs red in the top byte and alpha in the lowest: 0xFF000080 fills each pixel with FF 00 00 80.
// The image takes a detour through a file because writePng() is given a path, and the bytes are
// read back before the file is removed.
std::string pngBytes(int w, int h, uint32_t rgba) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = uint8_t(rgba >> 24), px[i + 1] = uint8_t(rgba >> 16), px[i + 2] = uint8_t(rgba >> 8), px[i + 3] = uint8_t(rgba);
  }
  // The process id keeps test processes running side by side from overwriting each other's file.
  auto path = std::filesystem::temp_directory_path() / ("wrendal-http-test-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(host::writePng(path.string(), w, h, px.data()));
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

struct HttpTest : ::testing::Test {
  nettest::WebHost web;
  // Bodies are limited to 1 << 20 = 1048576 bytes, the bound that BodyOverTheLimitFails probes.
  std::shared_ptr<host::HttpClient> http = host::makeCurlHttpClient(1 << 20);
  bool pump(const std::function<bool()>& done) { return nettest::pumpUntil([this] { http->poll(); }, done); }
};

}  // namespace

TEST_F(HttpTest, TextDownloadsAndFailures) {
  web.set("/filters.txt", "flt_a:\nbad\n");
  web.set("/gone.txt", "server broke", 500);
  std::vector<host::HttpResponse> got(4);
  int done = 0;
  http->get(web.url() + "/filters.txt", [&](const host::HttpResponse& r) { got[0] = r, ++done; });
  http->get(web.url() + "/missing.txt", [&](const host::HttpResponse& r) { got[1] = r, ++done; });
  http->get(web.url() + "/gone.txt", [&](const host::HttpResponse& r) { got[2] = r, ++done; });
  http->get("http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/x", [&](const host::HttpResponse& r) { got[3] = r, ++done; });
  EXPECT_EQ(done, 0);  // completions only ever arrive from poll()
  ASSERT_TRUE(pump([&] { return done == 4; }));
  EXPECT_TRUE(got[0].ok);
  EXPECT_EQ(got[0].status, 200);
  EXPECT_EQ(got[0].body, "flt_a:\nbad\n");
  // A failed request hands over no body, even for /gone.txt, where the host did send text with its
  // 500.
  for (int i : {1, 2, 3}) {
    EXPECT_FALSE(got[i].ok) << i;
    EXPECT_TRUE(got[i].body.empty()) << i;
    EXPECT_FALSE(got[i].error.empty()) << i;
  }
  EXPECT_EQ(got[1].status, 404);
  EXPECT_EQ(got[2].status, 500);
  // Without a connection there is no HTTP status to report, so it stays 0.
  EXPECT_EQ(got[3].status, 0);
  EXPECT_EQ(http->active(), 0u);
}

TEST_F(HttpTest, BodyOverTheLimitFails) {
  // One byte past the limit must fail, while a body of exactly the limit must pass.
  web.set("/big", std::string((1 << 20) + 1, 'x'));
  web.set("/fits", std::string(1 << 20, 'y'));
  host::HttpResponse big, fits;
  int done = 0;
  http->get(web.url() + "/big", [&](const host::HttpResponse& r) { big = r, ++done; });
  http->get(web.url() + "/fits", [&](const host::HttpResponse& r) { fits = r, ++done; });
  ASSERT_TRUE(pump([&] { return done == 2; }));
  EXPECT_FALSE(big.ok);
  EXPECT_NE(big.error.find("larger than"), std::string::npos);
  EXPECT_TRUE(fits.ok);
  EXPECT_EQ(fits.body.size(), size_t(1) << 20);
}

TEST_F(HttpTest, CallbackMayStartTheNextRequest) {
  web.set("/a", "first");
  web.set("/b", "second");
  std::string seen;
  // This callback runs inside poll(), so the nested get() adds a request while the client is still
  // delivering one.
  http->get(web.url() + "/a", [&](const host::HttpResponse& r) {
    seen += r.body;
    http->get(web.url() + "/b", [&](const host::HttpResponse& r2) { seen += "+" + r2.body; });
  });
  ASSERT_TRUE(pump([&] { return seen == "first+second"; }));
}

TEST_F(HttpTest, PicturesDecodePremultipliedAndOversizeIsRefused) {
  web.set("/half.png", pngBytes(3, 2, 0xFF000080), 200, "image/png");  // red at half opacity
  web.set("/wide.png", pngBytes(4097, 1, 0x000000FF), 200, "image/png");
  web.set("/edge.png", pngBytes(4096, 1, 0x000000FF), 200, "image/png");
  web.set("/junk.png", "definitely not a picture", 200, "image/png");
  std::map<std::string, host::PictureResponse> got;
  // The callback copies name because it runs after the loop variable is gone. Distinct names give
  // distinct map keys, so size 5 means that all have answered.
  for (std::string name : {"half", "wide", "edge", "junk", "none"})
    host::getPicture(*http, web.url() + "/" + name + ".png", [&got, name](const host::PictureResponse& p) { got[name] = p; });
  ASSERT_TRUE(pump([&] { return got.size() == 5; }));
  const host::PictureResponse& half = got["half"];
  ASSERT_TRUE(half.ok) << half.error;
  EXPECT_EQ(half.picture.width, 3);
  EXPECT_EQ(half.picture.height, 2);
  // Red is scaled by alpha, 255 * 128 / 255 = 128, so the alpha and red bytes are both 0x80;
  // unscaled red would have stayed 0xFF.
  EXPECT_EQ(half.picture.pixels[0], 0x80800000u);
  EXPECT_FALSE(got["wide"].ok);
  EXPECT_NE(got["wide"].error.find("too large"), std::string::npos);
  EXPECT_TRUE(got["edge"].ok);
  EXPECT_FALSE(got["junk"].ok);
  EXPECT_TRUE(got["junk"].http.ok);  // it arrived; it just is no picture
  EXPECT_FALSE(got["none"].ok);
  EXPECT_FALSE(got["none"].http.ok);
}

TEST(Picture, SizeIsCheckedBeforeDecoding) {
  // A PNG header announcing 5000 x 5000 pixels (100 MB decoded), with almost nothing behind it.
  std::string png = pngBytes(1, 1, 0xFFFFFFFF);
  // Width and height are big-endian at offsets 16 and 20, and 0x1388 = 5000. The header checksum
  // still belongs to the 1 x 1 image, so the expected error must come from the size check.
  png[16] = 0, png[17] = 0, png[18] = char(0x13), png[19] = char(0x88);  // width 5000
  png[20] = 0, png[21] = 0, png[22] = char(0x13), png[23] = char(0x88);  // height 5000
  host::PictureResponse r = host::decodePicture(png);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("too large"), std::string::npos) << r.error;
  EXPECT_FALSE(host::decodePicture("").ok);
}
