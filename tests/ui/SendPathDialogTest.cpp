// The sending dialog against a loopback server.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "CurlHttpClient.h"
#include "LoopbackServer.h"
#include "SendPathDialog.h"
#include "TestUtil.h"
#include "sharing/PathProtocol.h"

using namespace tw;
using namespace std::chrono_literals;

namespace {

// The lookup prefers temp and appends a slash, so /some/where gives /some/where/. With temp unset
// it falls back to TMPDIR as given, so /var/tmp/ gets no second slash. With neither set it gives
// /tmp/.
TEST(Sharing, TheTemporaryFolder) {
  ::setenv("temp", "/some/where", 1);
  EXPECT_EQ(T_frmSendPath::TempFolder(), "/some/where/");
  ::unsetenv("temp");
  ::setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(T_frmSendPath::TempFolder(), "/var/tmp/") << "unset: the system's, not the root";
  ::unsetenv("TMPDIR");
  EXPECT_EQ(T_frmSendPath::TempFolder(), "/tmp/");
}

struct DialogFixture : ::testing::Test {
  test::TempDir Dir;
  TCurlHttpClient Http;
  std::unique_ptr<T_frmSendPath> Make(const std::string& Url) {
    ::setenv("temp", Dir.Dir().c_str(), 1);
    TSendPathContext c{Http, Url, 2000, 60000};
    auto d = std::make_unique<T_frmSendPath>(nullptr, nullptr, kSendPathCaption,
                                             TSharedPath{1, 3, "ann", "", {39}}, c);
    ::unsetenv("temp");
    return d;
  }
};

// One reply is served. When the worker ends, the timer stops, the bar stands at its maximum of
// 6000, the status keeps kNoResults and the dialog hides itself.
TEST_F(DialogFixture, TheDialogClosesItselfWhenTheWorkerEnds) {
  test::LoopbackServer server({test::LoopbackServer::Reply("No,0,x")});
  auto d = Make(server.Url("/share"));
  EXPECT_EQ(d->windowTitle(), kSendPathCaption);
  EXPECT_EQ(d->size(), QSize(396, 84));
  EXPECT_EQ(d->cxPB->maximum(), 6000);
  EXPECT_TRUE(d->Timer->isActive());
  d->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d->Timer->isActive(); }, 20000));
  EXPECT_EQ(d->cxPB->value(), 6000);
  EXPECT_EQ(d->StatusMessage(), kNoResults);
  EXPECT_FALSE(d->isVisible());
  d->btnCancelClick();  // a late click changes nothing
  EXPECT_EQ(d->StatusMessage(), kNoResults);
}

TEST_F(DialogFixture, CancelAtOnceLeavesTheWorkerToFinishAloneAndExitWaitsBriefly) {
  // With the HANG reply the worker is still running after Escape cancels and after the dialog is
  // destroyed, as Running() reports one.
  test::LoopbackServer server({"HANG"});
  auto d = Make(server.Url("/share"));
  d->show();
  QTest::keyClick(d.get(), Qt::Key_Escape);
  EXPECT_FALSE(d->Timer->isActive());
  EXPECT_EQ(d->StatusMessage(), "");
  d.reset();  // the dialog is gone; the worker's end must not reach it
  EXPECT_EQ(TSendPath::Running(), 1);
  // The program's end: the transfer is stopped and the worker ends within the limit.
  const auto start = std::chrono::steady_clock::now();
  // EndAll must return true and must do so inside the 2 s limit it is given.
  EXPECT_TRUE(TSendPath::EndAll(2s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  QCoreApplication::processEvents();  // its end, posted, finds no dialog
}

}  // namespace
