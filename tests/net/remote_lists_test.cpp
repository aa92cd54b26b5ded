#include <gtest/gtest.h>

#include "main_harness.h"
#include "net_client_fixture.h"

using Lists = std::vector<std::string>;

namespace {

struct FilterCase {
  // Becomes the suffix of the test's name, so it must be unique and free of spaces.
  const char* name;
  std::string text;
  Lists a, g, w;
};

class FilterLines : public ::testing::TestWithParam<FilterCase> {};

}  // namespace

TEST_P(FilterLines, FillTheThreeLists) {
  nettest::NetClientAlone h;
  const FilterCase& c = GetParam();
  h.net.gotFilters(c.text);
  EXPECT_EQ(h.events.words.flt_a, c.a);
  EXPECT_EQ(h.events.words.flt_g, c.g);
  EXPECT_EQ(h.events.words.flt_w, c.w);
}

INSTANTIATE_TEST_SUITE_P(
    RemoteLists, FilterLines,
    ::testing::Values(
        FilterCase{"lf", "flt_a:\nfoo\nflt_g:\nbar\nflt_w:\nBaz Qux \n", {"foo"}, {"bar"}, {"Baz Qux "}},
        FilterCase{"crlf", "flt_a:\r\nfoo\r\nflt_g:\r\nbar\r\nflt_w:\r\nBaz Qux \r\n", {"foo"}, {"bar"}, {"Baz Qux "}},
        FilterCase{"cr", "flt_a:\rfoo\rflt_g:\rbar\rflt_w:\rBaz Qux ", {"foo"}, {"bar"}, {"Baz Qux "}},
        // A header line switches the list and its own text is dropped; lines before any header go to flt_a.
        FilterCase{"header_with_text", "early\nflt_g: dropped\nx\n  flt_a:also\ny", {"early", "y"}, {"x"}, {}},
        FilterCase{"back_and_forth", "flt_w:\none\nflt_a:\ntwo\nflt_w:\nthree", {"two"}, {}, {"one", "three"}},
        FilterCase{"empty", "", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The game adds each download to the name filter's lists.
TEST(RemoteLists, ListsOnlyGrow) {
  nettest::MainHarness h;
  h.m->net.gotFilters("a1\nflt_g:\ng1");
  h.m->net.gotFilters("a2");
  EXPECT_EQ(h.m->flt_a, (Lists{"a1", "a2"}));
  EXPECT_EQ(h.m->flt_g, (Lists{"g1"}));
}
