#pragma once
// The browser build's folder, served by the web host at "/": the page, its .js and .wasm, the art
// and the fonts. Files go out with their type, an ETag (a repeat visit costs a 304) and, where the
// folder holds one beside the file, a precompressed .br or .gz the browser accepts. Nothing
// outside the folder is ever served: no "..", no encoded slash, no symlink that leads out.
#include <cstdint>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace server {

// Where the page is when no --web-root is given: the installed one (share/wrendal/web beside the
// program's bin/), else build-web/ beside the program's build folder or in the source tree.
// Empty if there is none.
std::string defaultWebRoot();

// "text/javascript; charset=utf-8" for "app.js"; application/octet-stream for what we do not know.
const char* contentTypeOf(const std::string& path);

class WebFiles {
 public:
  // root: the folder (empty or missing: every path is a 404 saying that the page is not here).
  explicit WebFiles(const std::string& root);
  bool available() const { return !root_.empty(); }
  const std::string& root() const { return root_; }
  // A GET (or HEAD) of any path no other route took.
  void answer(const httplib::Request& req, httplib::Response& res) const;

 private:
  std::string root_;  // the folder's real path, symlinks resolved
};

}  // namespace server
