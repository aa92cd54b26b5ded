// The page folder at "/" of a real web host: types, revalidation, precompressed copies, and no
// way out of the folder.
#include <gtest/gtest.h>

#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/web_files.h"
#include "server/web_host.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// A page folder on disk with a file beside it that must never be served. The name depends on the
// pid alone, so only one may exist at a time in a process. base is declared before root because
// root is built from it.
struct PageFolder {
  fs::path base = fs::temp_directory_path() / ("wrendal-web-" + std::to_string(::getpid()));
  fs::path root = base / "web";
  PageFolder() {
    // A killed run may have left a folder under the same pid, and its links would make the symlink
    // calls below throw.
    fs::remove_all(base);
    fs::create_directories(root / "art");
    put("index.html", "<!doctype html><title>Wrendal</title>");
    put("wrendal.js", "console.log('js');");
    // The copies hold plain words instead of compressed data, so a body tells at once which file
    // was sent.
    put("wrendal.js.br", "BROTLI");
    put("wrendal.js.gz", "GZIP");
    // The length is needed: the text starts with a zero byte, and without the 8 the string would
    // be empty.
    put("wrendal.wasm", std::string("\0asm\1\0\0\0", 8));
    put("wrendal.wasm.gz", "GZWASM");
    put("page.css", "body{}");
    put("art/logo.png", "PNG");
    put("art/logo.svg", "<svg/>");
    put("art/font.woff2", "WOFF2");
    put(".hidden", "secret");
    std::ofstream(base / "outside.txt") << "outside";
    fs::create_symlink(base / "outside.txt", root / "escape.txt");
    // Points at the parent of the page folder, so /up/outside.txt has no dots in it and still
    // leads out.
    fs::create_directory_symlink(base, root / "up");
    fs::create_symlink(root / "page.css", root / "alias.css");  // a link that stays inside is fine
  }
  // Removes the links themselves without following them, so the loop made by "up" does no harm.
  ~PageFolder() { fs::remove_all(base); }
  // Replaces a file that exists, which the revalidation test uses to change the script under a
  // running host. The subfolder must exist already.
  void put(const std::string& name, const std::string& body) { std::ofstream(root / name, std::ios::binary) << body; }
};

// A running host with a client for it. Members are destroyed in reverse order: first the client,
// then the host, and the folder last, so the host never outlives its files.
struct Host {
  PageFolder page;
  std::unique_ptr<WebHost> web;
  std::unique_ptr<httplib::Client> http;
  explicit Host(bool withPage = true) {
    ServerConfig cfg;
    cfg.webPort = 0;
    // "none" is never created, which gives a host whose page folder is missing.
    cfg.webRoot = withPage ? page.root.string() : (page.base / "none").string();
    web = std::make_unique<WebHost>(cfg, makeWebContent(cfg), std::make_shared<ServerRegistry>());
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(web->start());
    // Port 0 lets the system choose, so the real number can be asked for only after start().
    http = std::make_unique<httplib::Client>("127.0.0.1", web->port());
    http->set_decompress(false);  // the bytes as the folder holds them
  }
  httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
    // no Accept-Encoding of httplib's own unless the case gives one
    if (!headers.count("Accept-Encoding")) headers.emplace("Accept-Encoding", "identity");
    return http->Get(path, headers);
  }
};

TEST(WebFiles, ServesThePageWithItsTypes) {
  Host h;
  struct Case {
    const char* path;
    int status;
    const char* type;
    const char* body;
  } cases[] = {
      {"/", 200, "text/html; charset=utf-8", "<!doctype html><title>Wrendal</title>"},
      {"/index.html", 200, "text/html; charset=utf-8", nullptr},
      {"/wrendal.js", 200, "text/javascript; charset=utf-8", "console.log('js');"},
      {"/wrendal.wasm", 200, "application/wasm", nullptr},
      {"/page.css", 200, "text/css; charset=utf-8", "body{}"},
      {"/alias.css", 200, "text/css; charset=utf-8", "body{}"},
      {"/art/logo.png", 200, "image/png", "PNG"},
      {"/art/logo.svg", 200, "image/svg+xml", nullptr},
      {"/art/font.woff2", 200, "font/woff2", nullptr},
      {"/art/", 404, nullptr, nullptr},  // a folder without a page of its own
      {"/missing.js", 404, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = h.get(c.path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    // A null type or body in the table means that this case does not check it.
    if (c.type) {
      EXPECT_EQ(r->get_header_value("Content-Type"), c.type);
    }
    if (c.body) {
      EXPECT_EQ(r->body, c.body);
    }
  }
  // the game's own paths are untouched by the page
  auto list = h.get("/i33628.txt");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
  EXPECT_EQ(list->get_header_value("Content-Type"), "text/plain");
}

TEST(WebFiles, RevalidatesWithETagsAndSendsPrecompressedCopies) {
  Host h;
  auto first = h.get("/wrendal.js");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(first->get_header_value("Vary"), "Accept-Encoding");
  // get() asks for identity, so the plain file must come although both compressed copies exist.
  EXPECT_FALSE(first->has_header("Content-Encoding"));

  auto again = h.get("/wrendal.js", {{"If-None-Match", etag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  // The header may list several tags, and a W/ prefix does not stop a match: one hit in the list
  // is enough for a 304.
  auto weak = h.get("/wrendal.js", {{"If-None-Match", "\"other\", W/" + etag}});
  ASSERT_TRUE(weak);
  EXPECT_EQ(weak->status, 304);
  auto stale = h.get("/wrendal.js", {{"If-None-Match", "\"other\""}});
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 200);

  // a changed file is a new tag
  h.page.put("wrendal.js", "console.log('js, rebuilt');");
  // Sends the old tag to the host that has been running all along, so the tag must follow the file
  // on disk and not a value remembered from the first request.
  auto changed = h.get("/wrendal.js", {{"If-None-Match", etag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_NE(changed->get_header_value("ETag"), etag);

  // A copy is used only if the client accepts it and the file exists. In "br;q=0, gzip;q=0.5" the
  // zero forbids br, so gzip is sent despite its lower weight.
  struct Case {
    const char* path;
    const char* acceptEncoding;
    const char* encoding;  // "" for none
    const char* body;
  } cases[] = {
      {"/wrendal.js", "gzip, deflate, br", "br", "BROTLI"},
      {"/wrendal.js", "gzip", "gzip", "GZIP"},
      {"/wrendal.js", "br;q=0, gzip;q=0.5", "gzip", "GZIP"},
      {"/wrendal.js", "identity", "", "console.log('js, rebuilt');"},
      {"/wrendal.wasm", "br, gzip", "gzip", "GZWASM"},  // no .br of it
      {"/page.css", "br, gzip", "", "body{}"},          // no copies at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.acceptEncoding);
    auto r = h.http->Get(c.path, {{"Accept-Encoding", c.acceptEncoding}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    // A missing header reads as an empty string, which is how "" stands for no encoding.
    EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding);
    EXPECT_EQ(r->body, c.body);
    // The type comes from the path asked for, so wrendal.js.br is still announced as JavaScript.
    EXPECT_EQ(r->get_header_value("Content-Type"), contentTypeOf(c.path));
  }
  // each copy has a tag of its own: a cache never hands the gzip bytes to a browser without gzip
  auto br = h.http->Get("/wrendal.js", {{"Accept-Encoding", "br"}});
  auto gz = h.http->Get("/wrendal.js", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(br && gz);
  EXPECT_NE(br->get_header_value("ETag"), gz->get_header_value("ETag"));
}

TEST(WebFiles, NothingOutsideTheFolderIsServed) {
  Host h;
  // raw requests, so that no client tidies the path on the way
  const char* attempts[] = {
      "/../outside.txt",
      "/art/../../outside.txt",
      "/%2e%2e/outside.txt",
      "/..%2foutside.txt",
      "/art%2f..%2f..%2foutside.txt",
      "/..%5coutside.txt",
      "/escape.txt",         // a symlink out
      "/up/outside.txt",     // a linked folder out
      "/.hidden",
      "/art/./logo.png",
      "/index.html%00.png",
      "//etc/passwd",
  };
  for (const char* path : attempts) {
    SCOPED_TRACE(path);
    const std::string answer = h.web->answerRaw(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // The three words are the marks of outside.txt, .hidden and /etc/passwd. Many of the paths
    // contain "outside" themselves, so an error page that repeats the path fails as well.
    EXPECT_EQ(answer.find("outside"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("secret"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("root:"), std::string::npos) << answer;
    // rfind with position 0 tests only the start of the answer. Either refusal will do, but
    // /art/./logo.png must get one too, although it names a file inside the folder.
    EXPECT_TRUE(answer.rfind("HTTP/1.1 404", 0) == 0 || answer.rfind("HTTP/1.1 400", 0) == 0) << answer;
  }
}

// A missing page folder must not keep the host from starting or from serving the server list.
TEST(WebFiles, WithoutAPageTheRootSaysSo) {
  Host h(false);
  auto r = h.get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_NE(r->body.find("not installed"), std::string::npos);
  auto list = h.get("/i33628.txt");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
}

}  // namespace
}  // namespace server
