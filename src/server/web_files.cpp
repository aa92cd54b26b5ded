/*
 * Answers HTTP requests with files from one folder. The constructor resolves that folder once into
 * root_, which stays empty if there is none. For each request answer() first screens the path as
 * text, then has inside() resolve it on disk and compare the result with root_, so both spelling
 * and symlinks are checked before a file is opened. It then picks the plain file or a compressed
 * copy, and takes length, tag and body from that same choice, ending in a 304 or a streamed reply.
 */
#include "server/web_files.h"

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "base/assets.h"

#ifndef WRENDAL_ASSET_DIR
#define WRENDAL_ASSET_DIR "assets"
#endif

namespace server {

namespace {

namespace fs = std::filesystem;

struct FileType {
  const char* extension;
  const char* type;
};
const FileType kTypes[] = {
    {".html", "text/html; charset=utf-8"},        {".htm", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},     {".mjs", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},                 {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},                 {".map", "application/json"},
    {".webmanifest", "application/manifest+json"}, {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},                         {".svg", "image/svg+xml"},
    {".jpg", "image/jpeg"},                        {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},                       {".ico", "image/x-icon"},
    {".ttf", "font/ttf"},                          {".otf", "font/otf"},
    {".woff", "font/woff"},                        {".woff2", "font/woff2"},
    {".gz", "application/gzip"},
};

std::string lower(std::string s) {
  // tolower is undefined for negative values, which bytes from 128 up are where char is signed.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The comma-separated items of a header, trimmed.
std::vector<std::string> items(const std::string& header) {
  std::vector<std::string> out;
  // For "gzip, br" the comma is at 4, so the next item starts at 5 and is trimmed to "br". The
  // last step sets at to size + 1, which ends the loop; empty items are skipped.
  for (size_t at = 0; at <= header.size();) {
    const size_t end = std::min(header.find(',', at), header.size());
    if (std::string item = trimmed(header.substr(at, end - at)); !item.empty()) out.push_back(item);
    at = end + 1;
  }
  return out;
}

// Accept-Encoding names the coding (or "*") without q=0.
bool accepts(const std::string& acceptEncoding, const char* coding) {
  for (const std::string& item : items(acceptEncoding)) {
    const size_t semi = item.find(';');
    const std::string name = lower(trimmed(item.substr(0, semi)));
    if (name != coding && name != "*") continue;
    if (semi == std::string::npos) return true;
    const std::string param = lower(trimmed(item.substr(semi + 1)));
    if (param.rfind("q=", 0) != 0) return true;
    // "gzip;q=0.5" reads as 0.5 and is accepted, "gzip;q=0" is refused. Text that is no number
    // reads as 0, so it is refused too.
    return std::strtod(param.c_str() + 2, nullptr) > 0;
  }
  return false;
}

// If-None-Match holds this tag (compared weakly, as the header asks) or "*".
bool matches(const std::string& ifNoneMatch, const std::string& etag) {
  for (std::string item : items(ifNoneMatch)) {
    if (item == "*") return true;
    if (item.rfind("W/", 0) == 0) item.erase(0, 2);
    if (item == etag) return true;
  }
  return false;
}

// The real path of a regular file inside the folder (root ends with "/"), or empty.
std::string inside(const std::string& root, const std::string& path) {
  char real[PATH_MAX];
  // realpath also fails when nothing exists at the path, so a missing file comes back empty.
  if (!::realpath(path.c_str(), real)) return "";
  const std::string found = real;
  // Compared after symlinks are resolved. The slash that ends root matters: without it "/srv/web"
  // would also match "/srv/web-old/x".
  if (found.compare(0, root.size(), root) != 0) return "";
  struct stat st {};
  if (::stat(real, &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return found;
}

std::string etagOf(const struct stat& st, const std::string& coding) {
  char text[64];
  // Size and modification time in nanoseconds, both in hex, then the coding, so that each
  // compressed form has its own tag: 16 bytes changed at second 1, as gzip, give
  // "10-3b9aca00-gzip".
  std::snprintf(text, sizeof text, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(st.st_size),
                static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(st.st_mtim.tv_nsec),
                coding.empty() ? "" : "-", coding.c_str());
  return text;
}

bool isPage(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "index.html", ec);
}

}  // namespace

std::string defaultWebRoot() {
  std::error_code ec;
  // If this link cannot be read, only the source tree's folder is left to try. The candidates are
  // tried in order and the first with an index.html wins.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  std::vector<fs::path> candidates;
  if (!ec) {
    candidates.push_back(fs::path(base::installedAssetDir(exe.string())).parent_path() / "web");
    candidates.push_back(exe.parent_path().parent_path() / "build-web");
  }
  candidates.push_back(fs::path(WRENDAL_ASSET_DIR).parent_path() / "build-web");
  for (const auto& c : candidates)
    if (isPage(c)) return c.lexically_normal().string();
  return "";
}

const char* contentTypeOf(const std::string& path) {
  const std::string name = lower(fs::path(path).filename().string());
  for (const auto& t : kTypes) {
    const size_t n = std::char_traits<char>::length(t.extension);
    // The name must be longer than the extension, so a file called just ".js" gets the default
    // type.
    if (name.size() > n && name.compare(name.size() - n, n, t.extension) == 0) return t.type;
  }
  return "application/octet-stream";
}

WebFiles::WebFiles(const std::string& root) {
  char real[PATH_MAX];
  std::error_code ec;
  if (root.empty() || !fs::is_directory(root, ec) || !::realpath(root.c_str(), real)) return;
  root_ = real;
  // inside() needs the closing slash for its prefix test, and answer() appends relative names
  // straight to root_.
  if (root_.back() != '/') root_ += '/';
}

void WebFiles::answer(const httplib::Request& req, httplib::Response& res) const {
  auto notFound = [&res](const char* text) {
    res.status = 404;
    res.set_content(text, "text/plain; charset=utf-8");
  };
  if (!available()) {
    notFound("The browser build of the game is not installed on this server.\n");
    return;
  }
  // httplib hands over the path decoded; what the client wrote is looked at too, so that an
  // encoded slash or NUL can never pass as part of a name
  const std::string target = lower(req.target.substr(0, req.target.find('?')));
  const std::string& path = req.path;
  if (target.find("%2f") != std::string::npos || target.find("%5c") != std::string::npos ||
      target.find("%00") != std::string::npos || path.empty() || path[0] != '/' ||
      path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
    notFound("Not found.\n");
    return;
  }
  // no "..", ".", nor hidden files (.git and the like): every name starts with something else
  for (size_t at = 1; at < path.size();) {
    const size_t end = std::min(path.find('/', at), path.size());
    // In "/a/.git/x" the second name starts at 3 with a dot and is refused. Empty names, as in
    // "//", are passed over.
    if (end > at && path[at] == '.') {
      notFound("Not found.\n");
      return;
    }
    at = end + 1;
  }
  // "/" becomes "index.html" and "/docs/" becomes "docs/index.html". "/docs" without the slash
  // names a folder, which inside() turns down.
  const std::string relative = path.back() == '/' ? path.substr(1) + "index.html" : path.substr(1);
  const std::string file = inside(root_, root_ + relative);
  if (file.empty()) {
    notFound("Not found.\n");
    return;
  }

  // a precompressed copy beside the file, if the browser takes it
  const std::string acceptEncoding = req.get_header_value("Accept-Encoding");
  std::string sent = file, coding;
  bool variants = false;
  const struct {
    const char* coding;
    const char* suffix;
  } codings[] = {{"br", ".br"}, {"gzip", ".gz"}};
  for (const auto& c : codings) {
    const std::string copy = inside(root_, file + c.suffix);
    if (copy.empty()) continue;
    // Set even if the browser takes no copy, because caches must learn from Vary that the answer
    // depends on Accept-Encoding.
    variants = true;
    // br is listed first, so it wins when both are accepted.
    if (coding.empty() && accepts(acceptEncoding, c.coding)) {
      sent = copy;
      coding = c.coding;
    }
  }
  struct stat st {};
  if (::stat(sent.c_str(), &st) != 0) {
    notFound("Not found.\n");
    return;
  }
  const std::string etag = etagOf(st, coding);
  res.set_header("ETag", etag);
  // the names of the build's files stay the same from build to build: always ask whether it changed
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
  if (variants) res.set_header("Vary", "Accept-Encoding");
  if (matches(req.get_header_value("If-None-Match"), etag)) {
    res.status = 304;
    return;
  }
  // The provider below runs after this function has returned, so it shares ownership of the open
  // stream.
  auto in = std::make_shared<std::ifstream>(sent, std::ios::binary);
  if (!*in) {
    notFound("Not found.\n");
    return;
  }
  // Set only once the file is open, so that the 404 above is not labelled as compressed.
  if (!coding.empty()) res.set_header("Content-Encoding", coding);
  // The type comes from file, not sent: "app.js.gz" would otherwise go out as application/gzip.
  res.set_content_provider(size_t(st.st_size), contentTypeOf(file),
                           [in](size_t offset, size_t length, httplib::DataSink& sink) {
                             // Each call sends at most 64 KB and httplib asks again from the new
                             // offset: 150000 bytes go out as 65536, 65536 and 18928.
                             char buf[65536];
                             // A short read leaves the stream failed, and seekg does nothing until
                             // that is cleared.
                             in->clear();
                             in->seekg(std::streamoff(offset));
                             in->read(buf, std::streamsize(std::min(length, sizeof buf)));
                             const std::streamsize got = in->gcount();
                             if (got <= 0) return false;  // the file shrank under us
                             return sink.write(buf, size_t(got));
                           });
}

}  // namespace server
