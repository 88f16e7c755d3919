// The service's reader of multipart/form-data bodies and its writer.
#include <gtest/gtest.h>

#include "Multipart.h"

using namespace tw::server;

namespace {

// A writer picks a boundary its contents do not hold; these hold none of those used here.
TEST(Multipart, WhatIsWrittenReadsBackTheSame) {
  // Each part is given as name, file name, content type and value, and an empty form with no parts
  // is among the cases. The fourth form's value is built with an explicit length of 8 because it
  // starts with a NUL byte; the plain string-literal constructor would stop there and leave the
  // value empty.
  const std::vector<std::vector<TFormPart>> forms = {
      {},
      {{"level", "", "", "001"}},
      {{"level", "", "", "001"}, {"userfile", "000004.wvr", "application/octet-stream", "''&("}},
      {{"a \"q\" \\ b", "x\"y.wvr", "text/xml", std::string("\0\r\n-x\r-\n", 8)}},
      {{"empty", "", "", ""}, {"crlf", "", "", "\r\n"}},
      // The longest values, every character escaped.
      {{std::string(kMaxPartValue, '"'), std::string(kMaxPartValue, '\\'),
        std::string(kMaxPartValue, 't'), "x"}},
  };
  for (const auto& parts : forms) {
    // The third boundary holds every non-blank character RFC 2046 allows in a boundary, plus an
    // inner blank, which the RFC permits anywhere but at the end. The one-character boundary is
    // the shortest possible.
    for (const char* boundary : {"b", "----formdata-undici-0123", "a'()+_,-./:=? z"}) {
      const std::string body = FormatMultipart(parts, boundary);
      std::string why;
      // On a refusal the reason lands in why and is printed with the whole body, so a failure
      // shows which form and boundary broke.
      const auto read = ParseMultipart(body, boundary, &why);
      ASSERT_TRUE(read) << why << " in\n" << body;
      // Comparing the vectors compares every field of every part, in order. A lost empty part or a
      // single changed byte in a value fails here.
      EXPECT_EQ(*read, parts) << body;
    }
  }
}

// Each body is written by hand in a shape some client sends, and each must read as the single part
// level=001. The third case also shows that header names and the disposition type match without
// regard to case and that an unquoted name is accepted. The fourth has blanks between the
// delimiter and its line end.
TEST(Multipart, BodiesAsClientsWriteThem) {
  const TFormPart level{"level", "", "", "001"};
  const struct {
    const char* Name;
    std::string Body;
  } cases[] = {
      {"a line end after the closing delimiter",
       "--b\r\nContent-Disposition: form-data; "
       "name=\"level\"\r\n\r\n001\r\n--b--\r\n"},
      {"none (Node.js 18)",
       "--b\r\nContent-Disposition: form-data; name=\"level\"\r\n\r\n001\r\n--b--"},
      {"a preamble and an epilogue",
       "hello\r\n--b\r\ncontent-disposition: Form-Data; name=level"
       "\r\n\r\n001\r\n--b--\r\nbye"},
      {"blanks after a delimiter",
       "--b  \r\nContent-Disposition: form-data; name=\"level\"\r\n"
       "\r\n001\r\n--b--"},
  };
  for (const auto& c : cases) {
    std::string why;
    const auto parts = ParseMultipart(c.Body, "b", &why);
    ASSERT_TRUE(parts) << c.Name << ": " << why;
    EXPECT_EQ(*parts, std::vector<TFormPart>{level}) << c.Name;
  }
}

// The reasons are compared exactly, so a changed message in the parser must be changed here too.
// In the header case, 4000 bytes follow with no blank line after them. A file name that is too
// long is reported with the same reason as a name.
TEST(Multipart, WhatIsNoFormIsRefusedWithItsReason) {
  const std::string head = "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\n";
  const struct {
    const char* Name;
    std::string Body;
    // The content-type case drops head's last CRLF, so its Content-Type line joins the part's
    // headers before the blank line.
    const char* Why;
  } cases[] = {
      {"no boundary", "just text", "the body has no boundary"},
      {"no closing delimiter", head + "x", "the body has no closing boundary"},
      {"headers that never end",
       "--b\r\nContent-Disposition: form-data; name=f\r\n" + std::string(4000, 'x'),
       "a part's headers do not end"},
      {"a part without a name", "--b\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b--",
       "a part has no name"},
      {"a part that is no form data",
       "--b\r\nContent-Disposition: attachment; name=f\r\n\r\n\r\n--b--", "a part is no form data"},
      {"a header without a colon", "--b\r\nbroken\r\n\r\n\r\n--b--",
       "a part's header has no colon"},
      {"text after a delimiter", "--bX\r\n", "a boundary line does not end where it should"},
      // Written again quoted and escaped, such a name would no longer fit the headers' limit.
      {"a name longer than a part's value may be",
       "--b\r\nContent-Disposition: form-data; name=" + std::string(kMaxPartValue + 1, 'n') +
           "\r\n\r\n\r\n--b--",
       "a part's name is too long"},
      {"a file name as long",
       "--b\r\nContent-Disposition: form-data; name=f; filename=" +
           std::string(kMaxPartValue + 1, 'x') + "\r\n\r\n\r\n--b--",
       "a part's name is too long"},
      // Unescaped, CR \ LF would be a line break inside a name written again.
      {"a name with an escaped line break",
       "--b\r\nContent-Disposition: form-data; name=\"a\r\\\nb\"\r\n\r\n\r\n--b--",
       "a part's name holds a line break"},
      {"a file name with a line feed",
       "--b\r\nContent-Disposition: form-data; name=f; filename=\"a\nb\"\r\n\r\n\r\n--b--",
       "a part's name holds a line break"},
      {"a content type as long",
       head.substr(0, head.size() - 2) + "Content-Type: " + std::string(kMaxPartValue + 1, 'x') +
           "\r\n\r\n\r\n--b--",
       "a part's content type is too long"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseMultipart(c.Body, "b", &why)) << c.Name;
    EXPECT_EQ(why, c.Why) << c.Name;
  }
  // The loop runs for i from 0 to kMaxFormParts inclusive, one part more than allowed. Each part
  // is head then CRLF: an empty value ended by the line end before the next delimiter.
  std::string many;
  for (std::size_t i = 0; i <= kMaxFormParts; ++i) many += head + "\r\n";
  std::string why;
  EXPECT_FALSE(ParseMultipart(many + "--b--", "b", &why));
  EXPECT_EQ(why, "the form has too many parts");
}

// The media type matches without regard to case, and a blank after a semicolon is optional. A
// quoted boundary loses its quotes, and other parameters before it are skipped. No boundary is
// returned for another multipart subtype, an empty or unclosed value, or a character such as '<'
// that a boundary may not hold.
TEST(Multipart, TheBoundaryComesFromTheContentType) {
  const struct {
    const char* ContentType;
    std::optional<std::string> Boundary;
  } cases[] = {
      {"multipart/form-data; boundary=abc", "abc"},
      {"Multipart/Form-Data;boundary=\"a b\"", "a b"},
      {"multipart/form-data; charset=utf-8; boundary=x1", "x1"},
      {"multipart/form-data", std::nullopt},
      {"multipart/mixed; boundary=abc", std::nullopt},
      {"multipart/form-data; boundary=", std::nullopt},
      {"multipart/form-data; boundary=\"unclosed", std::nullopt},
      {"multipart/form-data; boundary=a<b", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MultipartBoundary(c.ContentType), c.Boundary) << c.ContentType;
  // RFC 2046 caps a boundary at 70 characters, so 71 is refused.
  EXPECT_FALSE(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'a')));
}

}  // namespace
