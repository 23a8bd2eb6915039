/*
 * Checks what must hold when the server is killed, misconfigured or started twice, and tests the
 * parts behind that directly. The process tests write a config into a temporary folder, start the
 * real server on a free port, talk to it over HTTP and then read its stderr, exit code or database
 * file. The others call command line parsing, config parsing, password hashing, schema migration
 * and the grouped writer in-process. Order matters in the process tests: the server has to be
 * stopped and waited for before its complete log or final data is judged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "ServerTestKit.h"
#include "server/GroupCommitWriter.h"
#include "server/PasswordHasher.h"
#include "server/SqliteError.h"
#include "server/ServerCommandLine.h"
#include "server/SqliteMigrations.h"

using namespace server_test;

namespace {

// Reads byte for byte; a file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The extra text is placed right after the last setting, so it has to start with a comma. The
// stream is a temporary that closes at the end of the statement, so the file is complete before a
// server starts.
void WriteConfig(const std::filesystem::path& path, const std::string& extra = "") {
  std::ofstream(path) << "{\"scorePayloadKeyText\":\"" << kKeyText
                      << "\",\"passwordHashIterations\":1000" << extra << "}";
}

// Port 0 lets the system choose a free port, which tests then read from the process. The "data"
// folder is not created here, so the server has to make it. The database argument sits at index 3,
// and a test below replaces it by that index.
std::vector<std::string> Args(const TempDir& dir, const std::string& listen = "127.0.0.1:0") {
  return {"--listen", listen, "--db", "sqlite:" + (dir.path() / "data" / "scores.db").string(),
          "--config", (dir.path() / "server.json").string()};
}

}  // namespace

// Submissions stream in from several players; the server dies by SIGKILL in the middle.
// Every submission it had answered 200 to must be in the database afterwards.
TEST(ServerCrashTest, KillNineLosesNoAcknowledgedScore) {
  TempDir dir;
  WriteConfig(dir.path() / "server.json");
  // A port of 0 means that the server did not come up; the assertion then prints its first line
  // and its stderr.
  auto process = std::make_unique<ServerProcess>(Args(dir), dir.path() / "stderr.txt");
  ASSERT_GT(process->port(), 0) << process->firstLine() << ReadAll(dir.path() / "stderr.txt");

  constexpr int kPlayers = 6;
  std::vector<std::string> tokens;
  for (int p = 0; p < kPlayers; ++p) {
    GameClient setup(process->port());
    tokens.push_back(MakeAccount(setup, "crashPlayer" + std::to_string(p), "crashZoid" + std::to_string(p)));
    ASSERT_FALSE(tokens.back().empty());
  }

  std::mutex mutex;
  // Each sender uses a height once, so a pair identifies exactly one submission.
  std::set<std::pair<int, int>> acknowledged;  // (player, height)
  std::atomic<int> acks{0};
  std::vector<std::thread> senders;
  for (int p = 0; p < kPlayers; ++p) {
    // The player number is copied because the loop variable changes while threads run; the rest is
    // shared by reference.
    senders.emplace_back([&, p] {
      GameClient client(process->port());
      // Rising heights keep the submissions distinct, and with 5000 animals even 99999 stays
      // within the server's limits, so a status other than 200 is taken to mean that the server
      // died.
      for (int height = 1; height < 100000; ++height) {
        const Reply reply = client.Submit(tokens[p], "normal", "crashZoid" + std::to_string(p),
                                          EncryptRecord(ScoreRecordJson(height, 5000)));
        if (reply.status != 200) return;  // the server is gone
        std::lock_guard lock(mutex);
        // Recorded after the 200 has arrived, never before: the test demands durability just for
        // what the client was told.
        acknowledged.emplace(p, height);
        ++acks;
      }
    });
  }
  while (acks.load() < 300) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // SIGKILL cannot be caught, so no shutdown code runs and what survives must have been written
  // before the reply.
  process->Kill(SIGKILL);
  process->Wait();
  // After the joins no thread touches the set any more, so it can be read without the lock.
  for (auto& t : senders) t.join();
  ASSERT_GE(acknowledged.size(), 300u);

  critter_server::SqliteScoreStore store((dir.path() / "data" / "scores.db").string());
  std::set<std::pair<int, int>> stored;
  for (int p = 0; p < kPlayers; ++p) {
    for (const auto& score : store.LoadScoresOf("crashZoid" + std::to_string(p))) stored.emplace(p, score.height);
  }
  // Checked in one direction. The store may hold more than was acknowledged, because a score can
  // be committed and its reply lost in the kill.
  for (const auto& ack : acknowledged) {
    EXPECT_TRUE(stored.count(ack)) << "player " << ack.first << " height " << ack.second;
  }

  // A restarted server answers from the same file.
  ServerProcess again(Args(dir), dir.path() / "stderr2.txt");
  ASSERT_GT(again.port(), 0) << ReadAll(dir.path() / "stderr2.txt");
  GameClient client(again.port());
  // The total is 6 although hundreds of scores were stored, so it counts players and not
  // submissions. Position 1 is directly behind the opening brace.
  EXPECT_EQ(client.DailyRank(-1, -1, "normal", "newcomer").body.find("\"totalcount_heightscore\":6"),
            1u);
}

TEST(ServerProcessTest, PrintsOneListeningLineAndKeepsSecretsOutOfTheAccessLog) {
  TempDir dir;
  WriteConfig(dir.path() / "server.json", ",\"accessLog\":true");
  ServerProcess process(Args(dir), dir.path() / "stderr.txt");
  ASSERT_GT(process.port(), 0) << ReadAll(dir.path() / "stderr.txt");
  EXPECT_EQ(process.firstLine(), "listening on http://127.0.0.1:" + std::to_string(process.port()));

  GameClient client(process.port());
  const std::string password = "SecretPass123456";
  ASSERT_EQ(client.CreateUser("logUser1", password, "logZoid1", "No name").status, 200);
  const std::string token = TokenOf(client.Login("logUser1", password));
  ASSERT_EQ(client.Submit(token, "small", "logZoid1", EncryptRecord(ScoreRecordJson(10, 1))).status, 200);
  ASSERT_EQ(client.DailyRank(10, 1, "small", "logZoid1").status, 200);

  process.Kill(SIGTERM);
  // Waiting first ensures that the log is complete when it is read. SIGTERM must lead to a normal
  // exit with code 0, not to death by signal.
  const int status = process.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string log = ReadAll(dir.path() / "stderr.txt");
  EXPECT_NE(log.find("POST /login/login 200"), std::string::npos) << log;
  // The status follows the path directly, so the query string, which carries the zoid, is left out
  // of the log line.
  EXPECT_NE(log.find("GET /score/dailyrank 200"), std::string::npos) << log;
  EXPECT_NE(log.find("POST /score/createupdate 200"), std::string::npos) << log;
  // The values travelled in a form, a header, a JSON body and a query, and none may appear
  // anywhere in stderr. The payload key comes from the config and must stay out as well.
  for (const std::string& secret : {password, token, std::string("logZoid1"), kKeyText}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

TEST(ServerProcessTest, RefusesUnsafeOrBrokenSetups) {
  TempDir dir;
  std::ofstream(dir.path() / "server.json") << R"({"scorePayloadKeyText":""})";
  ServerProcess emptyKey(Args(dir), dir.path() / "stderr.txt");
  EXPECT_EQ(emptyKey.port(), 0);
  const int status = emptyKey.Wait();
  // Exit code 2 stands for a setup that is refused; the taken port in the next test gives 1. The
  // message has to name the faulty setting.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  EXPECT_NE(ReadAll(dir.path() / "stderr.txt").find("scorePayloadKeyText"), std::string::npos);

  WriteConfig(dir.path() / "server.json");
  // Listening on all addresses without TLS is refused, and the message must mention loopback.
  ServerProcess everywhere(Args(dir, "0.0.0.0:0"), dir.path() / "stderr2.txt");
  EXPECT_EQ(everywhere.port(), 0);
  EXPECT_NE(ReadAll(dir.path() / "stderr2.txt").find("loopback"), std::string::npos);
}

// Two servers on one port would split the players between two databases.
TEST(ServerProcessTest, ASecondServerOnATakenPortIsRefused) {
  TempDir dir;
  WriteConfig(dir.path() / "server.json");
  ServerProcess first(Args(dir), dir.path() / "stderr1.txt");
  ASSERT_GT(first.port(), 0) << ReadAll(dir.path() / "stderr1.txt");

  std::vector<std::string> args = Args(dir, "127.0.0.1:" + std::to_string(first.port()));
  // Gives the second server its own database, so the port is the one thing the two compete for.
  args[3] = "sqlite:" + (dir.path() / "other" / "scores.db").string();
  ServerProcess second(args, dir.path() / "stderr2.txt");
  EXPECT_EQ(second.port(), 0) << second.firstLine();
  // Should the second server have started after all, it is stopped here; otherwise the wait below
  // would not end.
  if (second.port() > 0) second.Kill(SIGTERM);
  const int status = second.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(ReadAll(dir.path() / "stderr2.txt").find("address already in use"), std::string::npos)
      << ReadAll(dir.path() / "stderr2.txt");

  // The failed start must not have disturbed the first server.
  GameClient client(first.port());
  EXPECT_EQ(client.Get("/healthz").status, 200);
}

// Password hashes and token digests stay with the server's user, whatever the umask.
TEST(ServerProcessTest, TheDatabaseFolderAndFilesArePrivate) {
  TempDir dir;
  WriteConfig(dir.path() / "server.json");
  // The child inherits this mask. With 022, ordinary defaults would give 0755 for the folder and
  // 0644 for files, so 0700 and 0600 can be reached only if the server sets them itself. The old
  // mask is restored right after the start because it applies to the whole test process.
  const mode_t oldMask = ::umask(022);
  ServerProcess process(Args(dir), dir.path() / "stderr.txt");
  ::umask(oldMask);
  ASSERT_GT(process.port(), 0) << ReadAll(dir.path() / "stderr.txt");
  GameClient client(process.port());
  // Writes something while the server stays up, as SQLite normally removes the -wal and -shm files
  // when the last connection closes.
  MakeAccount(client, "privatePlayer", "privateZoid");

  const auto modeOf = [](const std::filesystem::path& path) {
    // The word struct is needed because a function of the same name hides the type. The mask 0777
    // drops the file type bits and leaves the permissions.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  };
  const std::filesystem::path data = dir.path() / "data";
  EXPECT_EQ(modeOf(data), 0700u);
  for (const char* file : {"scores.db", "scores.db-wal", "scores.db-shm"}) EXPECT_EQ(modeOf(data / file), 0600u) << file;
}

TEST(ServerCommandLineTest, ParsesTheDocumentedForm) {
  std::string error;
  const auto line = critter_server::ServerCommandLine::Parse(
      {"--listen", "127.0.0.1:8787", "--db", "sqlite:/tmp/x.db"}, "default.json", &error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->listen.port, 8787);
  EXPECT_EQ(line->sqlitePath, "/tmp/x.db");
  // No --config was given, so the path passed as second argument is used.
  EXPECT_EQ(line->configPath, "default.json");
  EXPECT_FALSE(line->tls);

  // Among the refused forms: an address or host name outside loopback without TLS, no port, a port
  // above 65535, another database scheme, an empty path, a certificate without its key, an unknown
  // option and no --listen at all.
  const std::vector<std::vector<std::string>> refused = {
      {"--listen", "0.0.0.0:8787", "--db", "sqlite:/tmp/x.db"},
      {"--listen", "192.168.1.5:8787", "--db", "sqlite:/tmp/x.db"},
      {"--listen", "example.org:8787", "--db", "sqlite:/tmp/x.db"},
      {"--listen", "127.0.0.1", "--db", "sqlite:/tmp/x.db"},
      {"--listen", "127.0.0.1:70000", "--db", "sqlite:/tmp/x.db"},
      {"--listen", "127.0.0.1:8787", "--db", "postgres://db"},
      {"--listen", "127.0.0.1:8787", "--db", "sqlite:"},
      {"--listen", "127.0.0.1:8787", "--db", "sqlite:/x", "--tls-cert", "c.pem"},
      {"--listen", "127.0.0.1:8787", "--db", "sqlite:/x", "--verbose"},
      {"--db", "sqlite:/x"},
  };
  for (const auto& args : refused) {
    EXPECT_FALSE(critter_server::ServerCommandLine::Parse(args, "d", &error)) << args[1];
  }
  // With TLS any address is allowed; loopback forms other than 127.0.0.1 are loopback too.
  EXPECT_TRUE(critter_server::ServerCommandLine::Parse(
      {"--listen", "0.0.0.0:443", "--db", "sqlite:/x", "--tls-cert", "c", "--tls-key", "k"}, "d", &error));
  EXPECT_TRUE(critter_server::ServerCommandLine::Parse({"--listen", "[::1]:8787", "--db", "sqlite:/x"}, "d", &error));
  EXPECT_TRUE(critter_server::ServerCommandLine::Parse({"--listen", "localhost:8787", "--db", "sqlite:/x"}, "d", &error));
}

TEST(ServerTlsTest, ServesHttpsWithTheGivenCertificate) {
  TempDir dir;
  const std::string cert = (dir.path() / "cert.pem").string();
  const std::string key = (dir.path() / "key.pem").string();
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                              " -addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" +
                              cert + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl CLI unavailable";
  WriteConfig(dir.path() / "server.json");
  auto args = Args(dir);
  args.insert(args.end(), {"--tls-cert", cert, "--tls-key", key});
  ServerProcess process(args, dir.path() / "stderr.txt");
  ASSERT_GT(process.port(), 0) << ReadAll(dir.path() / "stderr.txt");
  // Searching backwards from position 0 can match just at the start, so this is a prefix test.
  EXPECT_EQ(process.firstLine().rfind("listening on https://", 0), 0u);

  httplib::SSLClient client("127.0.0.1", process.port());
  // A self-signed certificate is its own issuer, so the same file serves as the trusted root.
  client.set_ca_cert_path(cert.c_str());
  client.enable_server_certificate_verification(true);
  const auto res = client.Get("/healthz");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);

  httplib::Client plain("127.0.0.1", process.port());
  // Plain HTTP on the TLS port must get no response at all, not a fallback answer.
  EXPECT_FALSE(plain.Get("/healthz"));
}

TEST(ServerConfigTest, RefusesMissingOrMistypedSettings) {
  using critter_server::ConfigError;
  using critter_server::ServerConfig;
  EXPECT_THROW(ServerConfig::Parse("{}", "t"), ConfigError);
  EXPECT_THROW(ServerConfig::Parse(R"({"scorePayloadKeyText":""})", "t"), ConfigError);
  EXPECT_THROW(ServerConfig::Parse(R"({"scorePayloadKeyText":5})", "t"), ConfigError);
  EXPECT_THROW(ServerConfig::Parse("{not json", "t"), ConfigError);
  EXPECT_THROW(ServerConfig::Parse(R"({"scorePayloadKeyText":"k","httpThreads":0})", "t"), ConfigError);
  EXPECT_THROW(ServerConfig::Parse(R"({"scorePayloadKeyText":"k","accessLog":"yes"})", "t"), ConfigError);
  EXPECT_THROW(ServerConfig::LoadFile("/nonexistent/server.json"), ConfigError);

  // Overrides one limit and expects it in the bounds. The base URL key beside it must not make
  // parsing fail.
  const auto config = ServerConfig::Parse(
      R"({"scorePayloadKeyText":"k","scoreServerBaseUrl":"http://127.0.0.1:8787","maxCountScore":7})", "t");
  EXPECT_EQ(config.scorePayloadKeyText, "k");
  EXPECT_EQ(config.bounds.maxCountScore, 7);
}

TEST(ServerConfigTest, ShippedServerAndGameConfigsShareTheKey) {
  const auto server = critter_server::ServerConfig::LoadFile(CRITTER_SOURCE_DIR "/config/server.json");
  const auto game = nlohmann::json::parse(ReadAll(CRITTER_SOURCE_DIR "/config/default.json"));
  // The two files must hold the same text: a payload encrypted under another key is refused with
  // 400, as the route tests show.
  EXPECT_EQ(server.scorePayloadKeyText, game.at("scorePayloadKeyText").get<std::string>());
  EXPECT_GE(server.scorePayloadKeyText.size(), 32u);
}

TEST(PasswordHasherTest, VerifiesOnlyTheRightPasswordAndReadableHashes) {
  const critter_server::PasswordHasher hasher(1000);
  const std::string hash = hasher.Hash("Zx3Jf0Aq4Oo5Ba7Yv8");
  // The hash begins with its method and cost, which lets Verify repeat the computation without
  // knowing how the hasher was set up.
  EXPECT_EQ(hash.rfind("pbkdf2-sha256$1000$", 0), 0u);
  EXPECT_EQ(hash.find("Zx3Jf0Aq4Oo5Ba7Yv8"), std::string::npos);
  // Equal passwords give different texts, so hashes cannot be compared as strings; Verify has to
  // be used.
  EXPECT_NE(hasher.Hash("Zx3Jf0Aq4Oo5Ba7Yv8"), hash);  // fresh salt each time
  EXPECT_TRUE(hasher.Verify("Zx3Jf0Aq4Oo5Ba7Yv8", hash));
  EXPECT_FALSE(hasher.Verify("Zx9Yw8Vu7Ts6Rq5Po5", hash));
  EXPECT_FALSE(hasher.Verify("", hash));
  // A hash made with another cost still verifies: the cost is stored with it.
  EXPECT_TRUE(critter_server::PasswordHasher(2000).Verify("Zx3Jf0Aq4Oo5Ba7Yv8", hash));

  const std::string parts = hash.substr(hash.find('$', 19) + 1);
  for (const std::string& broken :
       {std::string(""), std::string("pbkdf2-sha256$1000$"), "scrypt$1000$" + parts,
        "pbkdf2-sha256$0$" + parts, "pbkdf2-sha256$99999999999$" + parts,
        std::string("pbkdf2-sha256$1000$!!!!$AAAA"), hash.substr(0, hash.size() - 4)}) {
    // A damaged hash must count as a mismatch and not throw, since an exception would end the
    // test.
    EXPECT_FALSE(hasher.Verify("Zx3Jf0Aq4Oo5Ba7Yv8", broken)) << broken;
  }
}

TEST(SqliteStoreTest, MigratesNewFilesAndRefusesNewerSchemas) {
  TempDir dir;
  const std::string path = (dir.path() / "s.db").string();
  { critter_server::SqliteScoreStore store(path); }
  {
    // The store above is closed by its scope before this connection opens. Access is read-write
    // because the schema version is changed below.
    critter_server::SqliteConnection db(path, critter_server::SqliteConnection::Access::ReadWrite);
    EXPECT_EQ(db.QueryInt("PRAGMA user_version"), critter_server::SqliteMigrations::LatestVersion());
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'"), 1);
    db.Exec("PRAGMA user_version = 999");
  }
  // Version 999 is beyond the latest known one, so opening must fail rather than work on a schema
  // the code does not know.
  EXPECT_THROW(critter_server::SqliteScoreStore store(path), std::runtime_error);
}

// Jobs gathered into one transaction: a job that fails is undone alone, the rest commit.
TEST(SqliteStoreTest, GroupCommitUndoesOnlyTheFailingJob) {
  TempDir dir;
  const std::string path = (dir.path() / "g.db").string();
  auto connection = std::make_unique<critter_server::SqliteConnection>(
      path, critter_server::SqliteConnection::Access::ReadWrite);
  // The table and journal mode are set up before the writer takes ownership; after the move this
  // pointer is empty.
  connection->Exec("PRAGMA journal_mode = WAL");
  connection->Exec("CREATE TABLE t (v INTEGER NOT NULL UNIQUE)");
  {
    critter_server::GroupCommitWriter writer(std::move(connection), 64);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 40; ++i) {
      threads.emplace_back([&, i] {
        try {
          // Run hands a job's exception back to the thread that called it, so each thread learns
          // the outcome of its own job, even when jobs share a transaction.
          writer.Run([i](critter_server::SqliteConnection& db) {
            db.Statement("INSERT INTO t (v) VALUES (?1)").Bind(1, std::int64_t{i}).Run();
            // Every fifth job writes, then fails: its own row must vanish with it.
            if (i % 5 == 0) db.Statement("INSERT INTO t (v) VALUES (?1)").Bind(1, std::int64_t{i}).Run();
          });
        } catch (const critter_server::SqliteError& e) {
          EXPECT_TRUE(e.IsConstraint());
          ++failures;
        }
      });
    }
    for (auto& t : threads) t.join();
    // Jobs 0, 5, 10, 15, 20, 25, 30 and 35 fail, which makes 8 of 40.
    EXPECT_EQ(failures.load(), 8);
  }
  // Opened after the writer's scope has ended, so the counts show what is in the file.
  critter_server::SqliteConnection check(path, critter_server::SqliteConnection::Access::ReadOnly);
  // 40 jobs less 8 failures leave 32 rows. The second count shows that these are the right ones:
  // no multiple of 5 remains, so failing jobs took neither their own first row nor a neighbour's
  // along wrongly.
  EXPECT_EQ(check.QueryInt("SELECT count(*) FROM t"), 32);
  EXPECT_EQ(check.QueryInt("SELECT count(*) FROM t WHERE v % 5 = 0"), 0);
}
