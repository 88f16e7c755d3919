/*
 * Tests the text the game exchanges with the path-sharing service. Request fields are
 * form-encoded, and a verdict request body is built from the level, moves, nick, email and an
 * optional map. The levels-page address is derived from the share address. A verdict reply's first
 * line is read as status, accepted flag and upload address, and the formatter's line must read
 * back the same way.
 */
#include <gtest/gtest.h>

#include "sharing/PathProtocol.h"

using namespace tw;

namespace {

TEST(Sharing, TheFormEncodingAndTheRequestBody) {
  const struct {
    std::string In, Out;
  } table[] = {
      {"Ann Lee", "Ann%20Lee"},
      {"a&b=c+d?e/f", "a&b=c+d?e/f"},
      {"*#%<>[]", "%2A%23%25%3C%3E%5B%5D"},
      {std::string("\x01\x1F\x7F\x80\x81\xFF", 6), "%01%1F\x7F\x80%81%FF"},
      {"", ""},
  };
  for (const auto& t : table) {
    EXPECT_EQ(EncodeFormValue(t.In), t.Out) << t.In;
    EXPECT_EQ(DecodeFormValue(EncodeFormValue(t.In)), t.In) << "round trip: " << t.In;
  }
  // A malformed percent sequence, or one cut off at the end, is kept as literal text.
  EXPECT_EQ(DecodeFormValue("%4x%"), "%4x%");
  EXPECT_EQ(VerdictRequestBody("003", "000045", "Ann Lee", ""),
            "level=003&moves=000045&nick=Ann%20Lee&email=");
  // A level not the game's goes with its text; an empty map adds no field.
  EXPECT_EQ(VerdictRequestBody("000", "000001", "Ann", "", "###\n#@#"),
            "level=000&moves=000001&nick=Ann&email=&map=%23%23%23%0A%23@%23");
  EXPECT_EQ(VerdictRequestBody("003", "000045", "Ann", "", ""),
            "level=003&moves=000045&nick=Ann&email=");
}

TEST(Sharing, TheLevelsPageBesideTheShareAddress) {
  const struct {
    const char* Share;
    const char* Page;
  } table[] = {
      {"http://127.0.0.1:8480/share", "http://127.0.0.1:8480/maps/0123456789abcdef"},
      {"https://tw.example/paths/share", "https://tw.example/paths/maps/0123456789abcdef"},
      {"https://tw.example", "https://tw.example/maps/0123456789abcdef"},
  };
  // The last path segment of the share address is replaced by maps/ and the id. An address with no
  // path gets /maps/ and the id appended.
  for (const auto& t : table) EXPECT_EQ(MapPageUrl(t.Share, "0123456789abcdef"), t.Page) << t.Share;
}

TEST(Sharing, Verdicts) {
  const struct {
    const char* Name;
    std::string Reply;
    bool Accepted;
    const char* Status;
    const char* Url;
  } table[] = {
      {"accepted", "Thanks,1,http://h/u", true, "Thanks", "http://h/u"},
      {"quoted first field", "\"Thanks, dear player\",1,http://h/u\r\nmore", true,
       "Thanks, dear player", "http://h/u"},
      {"doubled quotes", "\"say \"\"hi\"\"\" , 1 , u", true, "say \"hi\"", "u"},
      {"unquoted blank: four fields", "Thanks a lot,1,u", false, "", ""},
      {"second field 0", "Sorry,0,u", false, "", ""},
      {"trailing comma", "Thanks,1,u,", false, "", ""},
      {"a comma and a blank end the line", "Thanks,1,http://127.0.0.1:8480/upload, \r\n", true,
       "Thanks", "http://127.0.0.1:8480/upload"},
      {"four fields", "a,1,u,x", false, "", ""},
      {"empty", "", false, "", ""},
      {"a zero byte cuts the reply", std::string("Thanks,1\0,u", 11), false, "", ""},
      {"LF line end", "Thanks,1,u\nx,y", true, "Thanks", "u"},
      {"CR only", "T,1,u\rzzz", true, "T", "u"},
      {"blank first line", "\r\nT,1,u", false, "", ""},
      {"empty third field", "T,1,", true, "T", ""},
  };
  // Only the first line of the reply counts, ending at CR or LF or cut at a zero byte. It must
  // hold exactly three fields with 1 in the second; a quoted first field may hold commas and
  // doubled quotes.
  for (const auto& t : table) {
    const TVerdict v = EvaluateVerdict(t.Reply);
    EXPECT_EQ(v.Accepted, t.Accepted) << t.Name;
    EXPECT_EQ(v.Status, t.Status) << t.Name;
    EXPECT_EQ(v.UploadUrl, t.Url) << t.Name;
  }
}

TEST(Sharing, VerdictLinesRoundTrip) {
  const struct {
    std::string Status;
    bool Accepted;
    std::string Url;
  } table[] = {{"Thanks", true, "http://127.0.0.1:8480/upload/ab"},
               {"Level 3: thanks, Ann \"the pusher\"!", true, "http://x/y?a=1&b=2"},
               {"", true, ""},
               {"quotes in the address", true, "http://x/\"a\"b,c d"},
               {"Refused: moves of 7 digits", false, "-"}};
  for (const auto& t : table) {
    // A formatted line must read back with the same flag. An accepted line gives back its status
    // and address, while a refusal gives the status back as its reason.
    const TVerdict v = EvaluateVerdict(FormatVerdictLine(t.Status, t.Accepted, t.Url));
    EXPECT_EQ(v.Accepted, t.Accepted) << t.Status;
    if (t.Accepted) {
      EXPECT_EQ(v.Status, t.Status);
      EXPECT_EQ(v.UploadUrl, t.Url);
    } else {
      EXPECT_EQ(v.Reason, t.Status) << "a refusal keeps the service's words";
    }
  }
}

}  // namespace
