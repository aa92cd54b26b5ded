// Word lists of the name filter and the extra buttons, downloaded once from the web host at
// start-up so that operators can change them without an update.
#include <string_view>

#include "net/remote_lists.h"

#include "base/log.h"
#include "host/http.h"
#include "net/net_client.h"
#include "net/net_events.h"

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

void NetClient::loadWordFilters() {
  webGet(proto::kFiltersPath, [this](const host::HttpResponse& r) {
    if (r.ok) gotFilters(r.body);
    else ipe(r);
  });
}

void NetClient::gotFilters(const std::string& text) {
  if (text.empty()) return;
  events_.wordListsArrived(splitWordLists(text));
}

void NetClient::loadExtraButtons() {
  std::string path = proto::kButtonsPath;
  path += device.kindle ? "&o=k" : device.android ? "&o=a" : "&o=i";
  // A missing button list is normal (cae ignores it): the login screen simply has no extra button.
  webGet(path, [this](const host::HttpResponse& r) {
    if (r.ok) gotExtraButtonData(r.body);
  });
}

void NetClient::gotExtraButtonData(const std::string& text) {
  for (const auto& [image, link] : extraButtonPairs(text)) {
    // The last pair's link is kept, whichever picture turns out to load.
    extrabtn_click_url = link;
    host::getPicture(httpClient(), webUrl(image), [this](const host::PictureResponse& p) {
      if (p.ok) {
        base::logf("extra button picture %d x %d from %s", p.picture.width, p.picture.height, p.http.url.c_str());
        events_.extraButtonPictureArrived(p.picture);
      } else if (p.http.ok) {
        base::logf("uh ohh, %s", p.error.c_str());  // it arrived but is no picture we can draw
      }
    });
  }
}

}  // namespace wrendal
