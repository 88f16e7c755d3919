// The same tests for both databases. PostgreSQL runs when TW_TEST_POSTGRES names a database
// that the tests may empty (tools/test.sh starts a private cluster for them).
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "Store.h"
#include "TestUtil.h"

using namespace tw::server;

namespace {

std::string PostgresUri() {
  const char* uri = std::getenv("TW_TEST_POSTGRES");
  return uri ? uri : "";
}

// Runs one statement on the database the URI names; empty when it worked, else the error.
std::string Admin(const std::string& Uri, const std::string& Sql) {
  PGconn* c = PQconnectdb(Uri.c_str());
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, Sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQerrorMessage(c);
    PQclear(r);
  }
  PQfinish(c);
  return error;
}

class Store : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "SQLite") {
      Database = Dir.File("shares.db");
    } else {
      Server = PostgresUri();
      if (Server.empty()) GTEST_SKIP() << "TW_TEST_POSTGRES is not set";
      // A database of its own: the tests run side by side.
      static int count = 0;
      Name = "tw_test_" + std::to_string(getpid()) + "_" + std::to_string(++count);
      ASSERT_EQ(Admin(Server, "CREATE DATABASE " + Name), "");
      Database = Server.substr(0, Server.rfind('/') + 1) + Name;
    }
    S = Open();
  }
  void TearDown() override {
    S.reset();
    if (!Name.empty()) {
      EXPECT_EQ(Admin(Server, "DROP DATABASE " + Name + " WITH (FORCE)"), "");
    }
  }
  std::unique_ptr<IStore> Open() {
    auto s = OpenStore(Database, 4);
    s->Migrate();
    return s;
  }
  // Runs SQL on the test's database beside the store; empty when it worked, else the error.
  std::string Run(const std::string& Sql) {
    if (!Name.empty()) return Admin(Database, Sql);
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(Database.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, Sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return error;
  }
  TResult Result(int Level, int Moves, int Pushes, std::int64_t At, const std::string& Nick) {
    return {0, Level, Moves, Pushes, Nick, Nick + "@mail.org", At, {37, 0, 255, 39}};
  }

  tw::test::TempDir Dir;
  std::string Server, Name;  // PostgreSQL: the server's URI, the test's own database
  std::string Database;
  std::unique_ptr<IStore> S;
};

TEST_P(Store, MigratesOnceToTheNewestSchema) {
  EXPECT_EQ(S->SchemaVersion(), Migrations().back().Version);
  S->AddResult(Result(1, 3, 2, 10, "kept"));
  // A second server starting on the same database finds nothing to do and loses nothing.
  auto second = Open();
  EXPECT_EQ(second->SchemaVersion(), Migrations().back().Version);
  EXPECT_EQ(second->CountResults(), 1);
}

TEST_P(Store, APromiseIsTakenOnceAndNotAfterItExpired) {
  const TPendingShare share{3, 45, "Ann \"Lee\" <b>", "", 1000};
  S->PutPending("aaaa", share, 0);
  S->PutPending("bbbb", {4, 10, "Bob", "b@c.de", 1000}, 0);
  TPendingShare got;
  EXPECT_EQ(S->TakePending("aaaa", 999, got), TTake::Taken);
  EXPECT_EQ(got, share);
  EXPECT_EQ(S->TakePending("aaaa", 999, got), TTake::Unknown) << "used";
  EXPECT_EQ(S->TakePending("cccc", 999, got), TTake::Unknown);
  EXPECT_EQ(S->TakePending("bbbb", 1001, got), TTake::Expired);
  EXPECT_EQ(S->TakePending("bbbb", 0, got), TTake::Unknown) << "an expired one is gone too";
  // Promises expired long ago are dropped when new ones come.
  S->PutPending("dddd", share, 0);
  S->PutPending("eeee", share, kSweepEveryMs + 5000);
  EXPECT_EQ(S->TakePending("dddd", 0, got), TTake::Unknown);
}

TEST_P(Store, AnUploadTakesItsPromiseAndStoresItsResultTogetherOrNeither) {
  const TPendingShare promise{4, 27, "ann", "ann@mail.org", 5000};
  S->PutPending("ok", promise, 1000);
  S->PutPending("refused", promise, 1000);
  S->PutPending("failing", promise, 1000);
  TPendingShare got;
  const auto store = [&](const TPendingShare& P) -> std::optional<TResult> {
    return Result(P.Level, P.Moves, 9, 2000, P.Nick);
  };
  EXPECT_EQ(S->TakePendingAndStore("ok", 2000, got, store), TTake::Taken);
  EXPECT_EQ(got, promise);
  EXPECT_EQ(S->CountResults(), 1);
  // A refusal uses the address up and stores nothing.
  EXPECT_EQ(S->TakePendingAndStore("refused", 2000, got, [](auto&) { return std::nullopt; }),
            TTake::Taken);
  EXPECT_EQ(S->TakePending("refused", 2000, got), TTake::Unknown);
  EXPECT_EQ(S->CountResults(), 1);

  // The database refuses the result (as a full disk would): the address stays usable.
  const std::string fail =
      std::string(GetParam()) == "SQLite"
          ? "CREATE TRIGGER refuse_results BEFORE INSERT ON results BEGIN SELECT RAISE(ABORT, "
            "'disk full'); "
            "END"
          : "CREATE FUNCTION refuse_results() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'disk "
            "full'; END $$"
            " LANGUAGE plpgsql; CREATE TRIGGER refuse_results BEFORE INSERT ON results"
            " FOR EACH ROW EXECUTE FUNCTION refuse_results()";
  ASSERT_EQ(Run(fail), "");
  EXPECT_THROW(S->TakePendingAndStore("failing", 2000, got, store), EStoreError);
  EXPECT_EQ(S->CountResults(), 1);
  ASSERT_EQ(Run("DROP TRIGGER refuse_results" +
                std::string(std::string(GetParam()) == "SQLite" ? "" : " ON results")),
            "");
  EXPECT_EQ(S->TakePendingAndStore("failing", 2000, got, store), TTake::Taken);
  EXPECT_EQ(S->CountResults(), 2);
}

// The server processes serving the test's own database.
std::vector<int> Backends(const std::string& ServerUri, const std::string& Database) {
  std::vector<int> pids;
  PGconn* c = PQconnectdb(ServerUri.c_str());
  PGresult* r =
      PQexec(c, ("SELECT pid FROM pg_stat_activity WHERE datname = '" + Database + "'").c_str());
  for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
    pids.push_back(std::atoi(PQgetvalue(r, i, 0)));
  }
  PQclear(r);
  PQfinish(c);
  return pids;
}

TEST_P(Store, APostgreSQLRestartCostsNoRequestAndAFrozenServerAFastFailure) {
  if (Name.empty()) GTEST_SKIP() << "PostgreSQL only";
  S = OpenStore(Database, 2, 1);
  S->AddResult(Result(1, 3, 2, 10, "kept"));
  // A restart ends every pooled connection: each is opened again and the work done once more.
  ASSERT_EQ(Admin(Server,
                  "DO $$ BEGIN PERFORM pg_terminate_backend(pid) FROM pg_stat_activity"
                  " WHERE datname = '" +
                      Name + "'; END $$"),
            "");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(S->CountResults(), 1) << i;

  // A server that stops answering: the call fails at its deadline instead of waiting with it.
  const std::vector<int> frozen = Backends(Server, Name);
  ASSERT_FALSE(frozen.empty());
  for (int pid : frozen) {
    if (kill(pid, SIGSTOP) != 0) GTEST_SKIP() << "the database's processes cannot be stopped here";
  }
  EXPECT_THROW(S->CountResults(), EStoreError);
  for (int pid : frozen) kill(pid, SIGCONT);
  EXPECT_EQ(S->CountResults(), 1) << "the connection that timed out is opened again";
}

TEST_P(Store, KeepingTheBestKOfALevelAndNickDropsTheRest) {
  S.reset();
  S = OpenStore(Database, 2, 5, 2);
  S->Migrate();
  S->AddResult(Result(3, 50, 9, 1, "ann"));
  S->AddResult(Result(3, 40, 9, 2, "ann"));
  S->AddResult(Result(3, 45, 9, 3, "ann"));
  S->AddResult(Result(3, 60, 9, 4, "bob"));  // another nick
  S->AddResult(Result(4, 70, 9, 5, "ann"));  // another level
  TPendingShare got;
  S->PutPending("t", {3, 42, "ann", "", 100}, 0);
  S->TakePendingAndStore("t", 10, got, [&](const TPendingShare&) -> std::optional<TResult> {
    return Result(3, 42, 9, 6, "ann");
  });
  std::vector<int> moves;
  for (const TResult& r : S->Best(3, 10)) moves.push_back(r.Moves);
  EXPECT_EQ(moves, (std::vector<int>{40, 42, 60}));
  EXPECT_EQ(S->CountResults(), 4);
}

TEST_P(Store, ManyServersAskingForOnePromiseOneGetsIt) {
  auto other = Open();  // as a second server on the same database
  for (int round = 0; round < 20; ++round) {
    const std::string token = "token" + std::to_string(round);
    S->PutPending(token, {1, 3, "Ann", "", 1000}, 0);
    std::atomic<int> taken{0};
    std::vector<std::thread> askers;
    for (int i = 0; i < 6; ++i) {
      IStore& store = i % 2 ? *other : *S;
      askers.emplace_back([&store, &token, &taken] {
        TPendingShare got;
        if (store.TakePending(token, 0, got) == TTake::Taken) ++taken;
      });
    }
    for (auto& t : askers) t.join();
    EXPECT_EQ(taken, 1) << round;
  }
}

TEST_P(Store, TheBestAreFewestMovesThenPushesThenEarliest) {
  S->AddResult(Result(5, 40, 10, 300, "late"));
  S->AddResult(Result(5, 40, 10, 200, "early"));
  S->AddResult(Result(5, 40, 9, 900, "fewer pushes"));
  S->AddResult(Result(5, 39, 20, 999, "fewest moves"));
  S->AddResult(Result(5, 40, 10, 200, "same time, stored later"));
  S->AddResult(Result(6, 1, 1, 1, "another level"));
  std::vector<std::string> order;
  for (const TResult& r : S->Best(5, 10)) order.push_back(r.Nick);
  EXPECT_EQ(order, (std::vector<std::string>{"fewest moves", "fewer pushes", "early",
                                             "same time, stored later", "late"}));
  const auto top = S->Best(5, 2);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].Recording, (std::vector<std::uint8_t>{37, 0, 255, 39}));
  EXPECT_EQ(top[0].Moves, 39);
  EXPECT_EQ(top[0].Pushes, 20);
  EXPECT_EQ(top[0].CreatedAt, 999);
  EXPECT_TRUE(S->Best(7, 10).empty());
  EXPECT_EQ(S->CountResults(), 6);
}

TEST_P(Store, ALevelNotTheGamesComesWithItsFirstResultAndHasItsOwnBestAndPlays) {
  S.reset();
  S = OpenStore(Database, 2, 5, 2);  // keeping the best 2 of a level and nick
  S->Migrate();
  auto onMap = [&](const std::string& Id, int Moves, std::int64_t At, const std::string& Nick) {
    TResult r = Result(0, Moves, 1, At, Nick);
    r.MapId = Id;
    r.Map = "text of " + Id;
    return r;
  };
  // The promise keeps the level's text; its result brings the level.
  const TPendingShare promise{0, 12, "ann", "", 5000, "#####\n#@$.#\n#####"};
  S->PutPending("m", promise, 1000);
  TPendingShare got;
  EXPECT_EQ(S->PeekPending("m", 1000, got), TTake::Taken);
  EXPECT_EQ(got, promise);
  EXPECT_EQ(S->TakePendingAndStore("m", 1000, got,
                                   [&](const TPendingShare& P) -> std::optional<TResult> {
                                     return onMap("aaaa", P.Moves, 1000, P.Nick);
                                   }),
            TTake::Taken);
  EXPECT_EQ(S->MapText("aaaa"), "text of aaaa");
  EXPECT_EQ(S->MapText("bbbb"), std::nullopt);
  S->AddResult(onMap("aaaa", 10, 2000, "bob"));
  S->AddResult(onMap("aaaa", 11, 3000, "ann"));
  S->AddResult(onMap("aaaa", 9, 4000, "ann"));  // ann's 12 goes: two are kept per nick
  S->AddResult(onMap("bbbb", 5, 5000, "ann"));
  S->AddResult(onMap("cccc", 5, 100, "old"));  // before the week asked for
  S->AddResult(Result(0, 1, 1, 6000, "a game level 0 is no map"));
  S->AddResult(Result(1, 7, 1, 6000, "level 1"));

  std::vector<std::string> order;
  for (const TResult& r : S->BestOfMap("aaaa", 10)) order.push_back(r.Nick + r.MapId);
  EXPECT_EQ(order, (std::vector<std::string>{"annaaaa", "bobaaaa", "annaaaa"}));
  ASSERT_EQ(S->Best(1, 10).size(), 1u) << "the game's levels keep their own lists";
  EXPECT_EQ(S->MostPlayed(1000, 10),
            (std::vector<TMapPlays>{{"aaaa", "text of aaaa", 3}, {"bbbb", "text of bbbb", 1}}));
  EXPECT_EQ(S->MostPlayed(1000, 1).size(), 1u);
  // A level's text is its first result's: a later one with another text changes nothing.
  TResult again = onMap("aaaa", 8, 7000, "cid");
  again.Map = "other";
  S->AddResult(again);
  EXPECT_EQ(S->MapText("aaaa"), "text of aaaa");
}

TEST_P(Store, TextsAreParametersNotSql) {
  const std::string nasty = "x'); DROP TABLE results; --\\ \xC3\xBC";
  S->AddResult(Result(2, 5, 1, 1, nasty));
  S->PutPending(nasty, {2, 5, nasty, "", 10}, 0);
  TPendingShare got;
  EXPECT_EQ(S->TakePending(nasty, 0, got), TTake::Taken);
  EXPECT_EQ(got.Nick, nasty);
  ASSERT_EQ(S->Best(2, 1).size(), 1u);
  EXPECT_EQ(S->Best(2, 1)[0].Nick, nasty);
}

INSTANTIATE_TEST_SUITE_P(Databases, Store, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& Info) { return std::string(Info.param); });

TEST(StoreOpening, ABadDatabaseIsAClearError) {
  tw::test::TempDir dir;
  EXPECT_THROW(OpenStore(dir.File("no/such/folder/x.db"), 1), EStoreError);
  EXPECT_THROW(OpenStore("postgresql://nobody@127.0.0.1:1/none?connect_timeout=2", 1), EStoreError);
  // A file that is not a database.
  const std::string file = dir.File("text.db");
  dir.Write("text.db", std::string(4096, 'x'));
  EXPECT_THROW(OpenStore(file, 1)->Migrate(), EStoreError);
}

}  // namespace
