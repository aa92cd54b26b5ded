// Word lists of the name filter and the extra buttons, downloaded once from the web host at
// start-up so that operators can change them without an update.
#include <string_view>

#include "net/remote_lists.h"

#include "base/log.h"
#include "shell/main.h"

namespace wrendal {

WordLists splitWordLists(const std::string& text) {
  WordLists lists;
  std::vector<std::string>* list = &lists.flt_a;
  // Every carriage return counts as a line end, so CR LF gives an empty line, which is skipped.
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.find("flt_a:") != std::string_view::npos) list = &lists.flt_a;
    else if (line.find("flt_g:") != std::string_view::npos) list = &lists.flt_g;
    else if (line.find("flt_w:") != std::string_view::npos) list = &lists.flt_w;
    else if (!line.empty()) list->emplace_back(line);
    start = end + 1;
  }
  return lists;
}

std::vector<std::pair<std::string, std::string>> extraButtonPairs(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('$', start);
    fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) pairs.emplace_back(fields[i], fields[i + 1]);
  return pairs;
}

void Main::loadWordFilters() {
  webGet(proto::kFiltersPath, [this](const host::HttpResponse& r) {
    if (r.ok) gotFilters(r.body);
    else ipe(r);
  });
}

void Main::gotFilters(const std::string& text) {
  if (text.empty()) return;
  WordLists lists = splitWordLists(text);
  flt_a.insert(flt_a.end(), lists.flt_a.begin(), lists.flt_a.end());
  flt_g.insert(flt_g.end(), lists.flt_g.begin(), lists.flt_g.end());
  flt_w.insert(flt_w.end(), lists.flt_w.begin(), lists.flt_w.end());
  base::logf("word lists: %zu flt_a, %zu flt_g, %zu flt_w", flt_a.size(), flt_g.size(), flt_w.size());
}

void Main::loadExtraButtons() {
  std::string path = proto::kButtonsPath;
  path += is_kindle ? "&o=k" : is_android ? "&o=a" : "&o=i";
  // A missing button list is normal (cae ignores it): the login screen simply has no extra button.
  webGet(path, [this](const host::HttpResponse& r) {
    if (r.ok) gotExtraButtonData(r.body);
  });
}

void Main::gotExtraButtonData(const std::string& text) {
  for (const auto& [image, link] : extraButtonPairs(text)) {
    // The last pair's link is kept, whichever picture turns out to load.
    net.extrabtn_click_url = link;
    host::getPicture(httpClient(), webUrl(image), [this](const host::PictureResponse& p) {
      if (p.ok) {
        base::logf("extra button picture %d x %d from %s", p.picture.width, p.picture.height, p.http.url.c_str());
        loadedExtraButton(p.picture);
      } else if (p.http.ok) {
        base::logf("uh ohh, %s", p.error.c_str());  // it arrived but is no picture we can draw
      }
    });
  }
}

}  // namespace wrendal
