/*
 * Exercises the settings store against real files: values go in through the setters, Save or
 * SaveInBackground writes them, and a second store opened on the same folder shows what a restart
 * would read. The damage tests write the file by hand and check that the old bytes survive in a
 * set-aside copy while the store goes on. The last test kills a saving process at varied moments
 * to check that the file is replaced as a whole. Log lines are counted as well, because a warning
 * or error is part of the expected behaviour.
 */
#include "engine/services/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "ServicesTestSupport.h"
#include "engine/core/Runtime.h"

using engine::SettingsStore;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened reads
// as empty text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The stream closes on return, so a store opened next sees the full text.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Directory order is unspecified, so the names are sorted to allow comparison with an exact list.
std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// Keeps just the permission bits. The struct starts zeroed, so a missing file gives 0 and fails a
// comparison with 0600.
unsigned Mode(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Compares the bytes because == treats -0.0f and 0.0f as equal and would hide a lost sign.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each test gets its own folder, which outlives the stores local to the test body. Reopen reads
// the file afresh and shares no values with a store that is already open, so it plays the part of
// a restart.
class SettingsStoreTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder.path() / SettingsStore::kFileName; }
  std::unique_ptr<SettingsStore> Reopen() const { return SettingsStore::Open(folder.path()); }

  engine::Runtime runtime;
  services_test::TempFolder folder;
};

TEST_F(SettingsStoreTest, AbsentKeysReadTheCallersDefault) {
  auto store = Reopen();
  EXPECT_EQ(store->GetInt("haptic", 1), 1);
  EXPECT_EQ(store->GetFloat("BGMVolume", 1.0f), 1.0f);
  EXPECT_EQ(store->GetString("gameuserid", ""), "");
  EXPECT_EQ(store->GetString("userdisplayname", "No name"), "No name");
  EXPECT_FALSE(store->GetBool("leaderboard_ban", false));
  // The same absent key answers both true and false, so the result comes from the caller's default
  // and not from a fixed value. None of these reads may create the key or mark the store as
  // changed.
  EXPECT_TRUE(store->GetBool("leaderboard_ban", true));
  EXPECT_FALSE(store->HasKey("haptic"));
  EXPECT_FALSE(store->Dirty());
}

TEST_F(SettingsStoreTest, EveryTypeSurvivesARestartExactly) {
  // These are the awkward values: FLT_MIN / 4 is subnormal, 1/3 has no short decimal form, and
  // JSON has no number for the infinities or NaN.
  const std::vector<float> floats = {0.1f, -0.0f, FLT_MIN / 4, FLT_MAX, -FLT_MAX, 1.0f / 3.0f,
                                     INFINITY, -INFINITY, NAN};
  // The last string gives its length, 3 + 1 + 6 = 10 bytes, because a plain literal would end at
  // the embedded zero.
  const std::vector<std::string> strings = {"", "plain", "ねこ🐈", "quote\" back\\slash\nnewline\ttab",
                                            std::string("nul\0inside", 10)};
  {
    auto store = Reopen();
    store->SetInt("min", INT32_MIN);
    store->SetInt("max", INT32_MAX);
    store->SetInt("zero", 0);
    for (size_t i = 0; i < floats.size(); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i) store->SetString("s" + std::to_string(i), strings[i]);
    store->SetBool("yes", true);
    store->SetBool("no", false);
    ASSERT_TRUE(store->Save());
  }
  auto store = Reopen();
  EXPECT_TRUE(store->SetAsidePath().empty());
  // The defaults here differ from the stored values, so a key that was lost on the way cannot pass
  // by accident.
  EXPECT_EQ(store->GetInt("min", 5), INT32_MIN);
  EXPECT_EQ(store->GetInt("max", 5), INT32_MAX);
  EXPECT_EQ(store->GetInt("zero", 5), 0);
  for (size_t i = 0; i < floats.size(); ++i) {
    SCOPED_TRACE(i);
    float loaded = store->GetFloat("f" + std::to_string(i), 42.0f);
    // NaN is unequal to itself and its bits are not pinned, so being NaN is enough.
    if (std::isnan(floats[i])) EXPECT_TRUE(std::isnan(loaded));
    else EXPECT_TRUE(SameBits(loaded, floats[i])) << loaded;
  }
  for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(store->GetString("s" + std::to_string(i)), strings[i]);
  EXPECT_TRUE(store->GetBool("yes", false));
  EXPECT_FALSE(store->GetBool("no", true));
}

TEST_F(SettingsStoreTest, KeysAreCaseSensitive) {
  auto store = Reopen();
  store->SetInt("PlayCount", 3);
  store->SetInt("playCount", 7);
  store->SetBool("requireupdate", true);
  store->SetInt("RequireUpdate", 0);
  ASSERT_TRUE(store->Save());
  store = Reopen();
  EXPECT_EQ(store->GetInt("PlayCount"), 3);
  EXPECT_EQ(store->GetInt("playCount"), 7);
  EXPECT_TRUE(store->GetBool("requireupdate"));
  EXPECT_EQ(store->GetInt("RequireUpdate", 9), 0);
  // A third spelling that was never set must not match either of the two stored ones.
  EXPECT_FALSE(store->HasKey("playcount"));
}

TEST_F(SettingsStoreTest, ReadingWithAnotherTypeGivesTheDefaultAndWarns) {
  services_test::LogCapture log;
  SettingsStore store;
  // Stores 0 while the defaults below are nonzero or true, so a silent conversion to 0.0 or false
  // would show.
  store.SetInt("haptic", 0);
  EXPECT_EQ(store.GetFloat("haptic", 1.0f), 1.0f);
  EXPECT_EQ(store.GetString("haptic", "x"), "x");
  EXPECT_TRUE(store.GetBool("haptic", true));
  EXPECT_EQ(store.GetInt("haptic", 1), 0);
  // One warning for each of the three mismatched reads and none for the GetInt that matches.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
  EXPECT_TRUE(log.Contains("\"haptic\""));
}

TEST_F(SettingsStoreTest, SavingWithoutChangesTouchesNothing) {
  auto store = Reopen();
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(fs::exists(File()));  // nothing to write yet

  store->SetInt("playCount", 1);
  EXPECT_TRUE(store->Dirty());
  ASSERT_TRUE(store->Save());
  EXPECT_FALSE(store->Dirty());

  // Rewriting the same value is not a change, so the next save must not recreate the file.
  fs::remove(File());
  store->SetInt("playCount", 1);
  EXPECT_FALSE(store->Dirty());
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(fs::exists(File()));

  store->SetInt("playCount", 2);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Reopen()->GetInt("playCount"), 2);
}

TEST_F(SettingsStoreTest, FileAndNewFolderArePrivateToTheUser) {
  fs::path nested = folder.path() / "a" / "data";
  // Neither a nor a/data exists yet, so the store has to create the whole path.
  auto store = SettingsStore::Open(nested);
  store->SetString("scoreserverpassword", "secret");
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Mode(nested / SettingsStore::kFileName), 0600u);
  EXPECT_EQ(Mode(nested), 0700u);

  // A file left readable by someone else is replaced by a private one at the next save.
  fs::permissions(nested / SettingsStore::kFileName, fs::perms(0644));
  store->SetString("scoreserverpassword", "other");
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Mode(nested / SettingsStore::kFileName), 0600u);
  // The exact list also shows that replacing the file left no temporary one beside it.
  EXPECT_EQ(FilesIn(nested), std::vector<fs::path>{SettingsStore::kFileName});
}

TEST_F(SettingsStoreTest, ADamagedFileIsSetAsideAndKeptByteForByte) {
  // Several cases are valid JSON and are refused for their shape, version or size alone. In the
  // last one the value by itself has kMaxFileBytes characters, so the text around it pushes the
  // file over the bound. The binary case states its length of 10 because it begins with a zero
  // byte.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not JSON", "{\"version\":1,\"values\":{"},
      {"empty file", ""},
      {"binary junk", std::string("\x00\xff\x13garbage", 10)},
      {"top level array", "[1,2,3]"},
      {"unknown version", R"({"version":2,"values":{}})"},
      {"values not an object", R"({"version":1,"values":[]})"},
      {"trailing garbage", R"({"version":1,"values":{}} x)"},
      {"larger than the bound", R"({"version":1,"values":{"k":{"t":"string","v":")" +
                                    std::string(SettingsStore::kMaxFileBytes, 'x') + R"("}}})"},
  };
  for (const auto& [name, contents] : cases) {
    SCOPED_TRACE(name);
    // A folder per case keeps one case's set-aside copy and new file away from the next.
    services_test::TempFolder dir;
    fs::path file = dir.path() / SettingsStore::kFileName;
    WriteFile(file, contents);
    services_test::LogCapture log;

    auto store = SettingsStore::Open(dir.path());
    EXPECT_FALSE(store->HasKey("k"));
    EXPECT_EQ(store->GetInt("k", 9), 9);
    ASSERT_FALSE(store->SetAsidePath().empty());
    // The damaged file is moved and not just copied, so its name is free for the next save.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadFile(store->SetAsidePath()), contents);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(store->SetAsidePath().string()));

    // The game goes on from defaults and its next save leaves the damaged copy alone.
    store->SetInt("k", 1);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(ReadFile(store->SetAsidePath()), contents);
    EXPECT_EQ(SettingsStore::Open(dir.path())->GetInt("k"), 1);
  }
}

// A hand-edited or partly damaged value must not cost the rest, above all the score-server
// account: losing it would make a new account and orphan the old one.
TEST_F(SettingsStoreTest, AnUnreadableValueIsDroppedAndEveryOtherKept) {
  // Each entry breaks one rule. 2147483648 is one above the largest int32, and 1e300 is far beyond
  // the largest float, about 3.4e38.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"entry without type", R"({"v":3})"},
      {"entry not an object", "7"},
      {"int holding text", R"({"t":"int","v":"3"})"},
      {"int out of range", R"({"t":"int","v":2147483648})"},
      {"float out of range", R"({"t":"float","v":1e300})"},
      {"bool holding a number", R"({"t":"bool","v":1})"},
      {"unknown type", R"({"t":"double","v":1.5})"},
  };
  for (const auto& [name, badEntry] : cases) {
    SCOPED_TRACE(name);
    services_test::TempFolder dir;
    const fs::path file = dir.path() / SettingsStore::kFileName;
    // The bad entry stands between two good ones in the text, so a loader that stopped at the
    // first problem would lose one of them.
    const std::string contents = R"({"version":1,"values":{"scoreserverid":{"t":"string","v":"abc123"},"k":)" +
                                 badEntry + R"(,"playCount":{"t":"int","v":12}}})";
    WriteFile(file, contents);
    services_test::LogCapture log;

    auto store = SettingsStore::Open(dir.path());
    EXPECT_EQ(store->GetString("scoreserverid"), "abc123");
    EXPECT_EQ(store->GetInt("playCount"), 12);
    EXPECT_FALSE(store->HasKey("k"));
    ASSERT_FALSE(store->SetAsidePath().empty());
    EXPECT_EQ(ReadFile(store->SetAsidePath()), contents);
    // WriteFile sets no special permissions, yet the copy must be private because it holds the
    // same account values as the settings file.
    EXPECT_EQ(Mode(store->SetAsidePath()), 0600u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("\"k\""));

    // The next save writes the file without the bad value; the copy stays as it was.
    ASSERT_TRUE(store->Save());
    auto reopened = SettingsStore::Open(dir.path());
    EXPECT_TRUE(reopened->SetAsidePath().empty());
    EXPECT_EQ(reopened->GetString("scoreserverid"), "abc123");
    EXPECT_EQ(ReadFile(store->SetAsidePath()), contents);
  }
}

TEST_F(SettingsStoreTest, ATruncatedSaveIsTreatedAsDamage) {
  {
    auto store = Reopen();
    for (int i = 0; i < 50; ++i) store->SetString("key" + std::to_string(i), std::string(40, 'x'));
    ASSERT_TRUE(store->Save());
  }
  std::string full = ReadFile(File());
  // Half of the text leaves the JSON object unclosed, so the file as a whole cannot be parsed.
  // Unlike a single bad entry, this costs every key, and key0 is not rescued from the part that
  // remains.
  WriteFile(File(), full.substr(0, full.size() / 2));
  auto store = Reopen();
  EXPECT_FALSE(store->SetAsidePath().empty());
  EXPECT_FALSE(store->HasKey("key0"));
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsSetAside) {
  fs::create_directory(File());  // opening succeeds, reading fails
  auto store = Reopen();
  EXPECT_FALSE(store->SetAsidePath().empty());
  // The directory itself was renamed, which frees the name for the regular file that the save
  // below creates.
  EXPECT_TRUE(fs::is_directory(store->SetAsidePath()));
  store->SetInt("k", 4);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Reopen()->GetInt("k"), 4);
}

TEST_F(SettingsStoreTest, TwoDamagedFilesInOneSecondKeepBothCopies) {
  WriteFile(File(), "first");
  auto a = Reopen();
  WriteFile(File(), "second");
  auto b = Reopen();
  // The two opens follow each other at once, so a name made from the clock's seconds alone would
  // usually be the same for both and the second copy would replace the first.
  ASSERT_NE(a->SetAsidePath(), b->SetAsidePath());
  EXPECT_EQ(ReadFile(a->SetAsidePath()), "first");
  EXPECT_EQ(ReadFile(b->SetAsidePath()), "second");
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFilesAreClearedOnOpen) {
  // The name has the .tmp- form of an interrupted save. Only files of that form may go, so
  // other.txt must remain, and opening must not create a settings file.
  WriteFile(folder.path() / "settings.json.tmp-abc123", "half a save");
  WriteFile(folder.path() / "other.txt", "not ours");
  auto store = Reopen();
  EXPECT_EQ(FilesIn(folder.path()), std::vector<fs::path>{"other.txt"});
}

TEST_F(SettingsStoreTest, TextThatIsNotUtf8StillSaves) {
  auto store = Reopen();
  // The bytes ff and fe never occur in UTF-8, which JSON text requires, so they cannot be stored
  // unchanged.
  store->SetString("userdisplayname", "bad\xff\xfe");
  store->SetInt("kept", 5);
  ASSERT_TRUE(store->Save());
  auto reopened = Reopen();
  EXPECT_TRUE(reopened->SetAsidePath().empty());
  EXPECT_EQ(reopened->GetInt("kept"), 5);
  // Finding "bad" at position 0 is a starts-with check. It leaves open what the two invalid bytes
  // turn into.
  EXPECT_EQ(reopened->GetString("userdisplayname").rfind("bad", 0), 0u);
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheChangesPending) {
  services_test::LogCapture log;
  fs::path gone = folder.path() / "gone";
  auto store = SettingsStore::Open(gone);
  // Removing the folder after opening makes the save fail whatever rights the user running the
  // test has.
  fs::remove_all(gone);
  store->SetInt("k", 1);
  EXPECT_FALSE(store->Save());
  EXPECT_TRUE(store->Dirty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  fs::create_directory(gone);
  // No setter runs between the two saves. The second succeeds in writing k only because the failed
  // one left the store dirty.
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(SettingsStore::Open(gone)->GetInt("k"), 1);
}

// The interstitial's key is saved off the game thread: each write lands in order, the newest
// values win, and a synchronous save never lands before one asked for earlier.
TEST_F(SettingsStoreTest, BackgroundSavesLandInOrderAndSaveWaitsForThem) {
  auto store = Reopen();
  for (int i = 1; i <= 50; ++i) {
    store->SetInt("playing", i % 2);
    store->SetInt("step", i);
    store->SaveInBackground();
  }
  // The changes count as handed over once the save is queued, so the store is clean here even if
  // the writer has not finished.
  EXPECT_FALSE(store->Dirty());
  store->WaitForBackgroundSaves();
  EXPECT_EQ(Reopen()->GetInt("step"), 50);

  store->SetInt("step", 51);
  store->SaveInBackground();
  store->SetString("name", "after");
  // The write with step 51 may still be under way. If Save did not wait, that older write could
  // land last and drop the name.
  EXPECT_TRUE(store->Save());
  auto reread = Reopen();
  EXPECT_EQ(reread->GetInt("step"), 51);
  EXPECT_EQ(reread->GetString("name"), "after");
  EXPECT_EQ(FilesIn(folder.path()), std::vector<fs::path>{SettingsStore::kFileName}) << "no temporary file left";
}

TEST_F(SettingsStoreTest, AFailedBackgroundSaveIsReportedAndKeepsTheChangesPending) {
  services_test::LogCapture log;
  std::vector<fs::path> told;
  // The listener belongs to the class and refers to a local vector, so it has to be cleared before
  // the test returns.
  SettingsStore::SetSaveFailureListener([&](const fs::path& where) { told.push_back(where); });
  fs::path gone = folder.path() / "gone";
  auto store = SettingsStore::Open(gone);
  fs::remove_all(gone);
  store->SetInt("k", 1);
  store->SaveInBackground();
  EXPECT_TRUE(told.empty()) << "the game thread hears of it when it polls";
  store->WaitForBackgroundSaves();
  store->PollBackgroundSaves();
  EXPECT_EQ(told.size(), 1u);
  // SaveInBackground had cleared the flag when it took the changes, so the failure must set it
  // again for the value to be retried.
  EXPECT_TRUE(store->Dirty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  store->PollBackgroundSaves();
  EXPECT_EQ(told.size(), 1u) << "told once";

  fs::create_directory(gone);
  // The folder is back and k is still pending, so this queues the same value without another
  // SetInt.
  store->SaveInBackground();
  store.reset();  // the store waits for its writer before it goes
  EXPECT_EQ(SettingsStore::Open(gone)->GetInt("k"), 1);
  SettingsStore::SetSaveFailureListener({});
}

TEST_F(SettingsStoreTest, AllAsJsonListsEveryValueWithItsType) {
  SettingsStore store;
  store.SetInt("playCount", 3);
  // The expected 0.1 is parsed as a double. Widening 0.1f directly gives about 0.1000000015 and
  // would compare unequal, so the listing must use the float's short decimal value.
  store.SetFloat("BGMVolume", 0.1f);
  store.SetString("gameuserid", "abc");
  store.SetBool("name_ban", true);
  EXPECT_EQ(store.AllAsJson(),
            nlohmann::json::parse(R"({"playCount":3,"BGMVolume":0.1,"gameuserid":"abc","name_ban":true})"));
  EXPECT_EQ(SettingsStore().AllAsJson(), nlohmann::json::object());
}

TEST_F(SettingsStoreTest, TheAppWideStoreCanBeReplaced) {
  auto store = Reopen();
  // Keeps the address before the move empties the pointer, to show that the very same object was
  // installed.
  SettingsStore* installed = store.get();
  SettingsStore::SetInstance(std::move(store));
  EXPECT_EQ(&SettingsStore::Instance(), installed);
  SettingsStore::Instance().SetInt("k", 2);
  ASSERT_TRUE(SettingsStore::Instance().Save());
  // After null, Instance still returns a usable store, one with no values and no file path. The
  // file saved earlier stays on disk.
  SettingsStore::SetInstance(nullptr);
  EXPECT_FALSE(SettingsStore::Instance().HasKey("k"));
  EXPECT_TRUE(SettingsStore::Instance().FilePath().empty());
  EXPECT_EQ(Reopen()->GetInt("k"), 2);
}

// A process killed at any moment of a save must leave a file that reopens with a complete
// generation: the one before the save or the one after it.
TEST_F(SettingsStoreTest, KillingASaveAtAnyMomentNeverDamagesTheFile) {
  // Length and letter both follow from the generation, so a mix of two generations is noticed.
  // Generation 100 gives 2000 + 3 characters of 'w'.
  auto Payload = [](int generation) { return std::string(2000 + generation % 97, static_cast<char>('a' + generation % 26)); };
  {
    auto store = Reopen();
    store->SetInt("generation", 0);
    store->SetString("payload", Payload(0));
    ASSERT_TRUE(store->Save());
  }
  // The fixed seed repeats the sequence of delays, though the point each one hits still depends on
  // scheduling.
  std::mt19937 pick(1234);
  int lastSeen = 0;
  int advanced = 0;
  int interrupted = 0;  // kills that left a half-written temporary behind
  for (int iteration = 0; iteration < 200; ++iteration) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::Log::SetEnabled(false);
      auto store = SettingsStore::Open(folder.path());
      int generation = store->GetInt("generation", -1);
      // _exit skips exit handlers and the flushing of buffers copied from the parent. The codes 3
      // and 4 tell a missing generation from a failed save.
      if (generation < 0) ::_exit(3);
      // The bound is far more than 20 ms of saving can reach, so the child is normally still
      // running when the kill comes.
      for (int n = 0; n < 1000000; ++n) {
        ++generation;
        store->SetInt("generation", generation);
        store->SetString("payload", Payload(generation));
        for (int k = 0; k < 20; ++k) store->SetFloat("f" + std::to_string(k), static_cast<float>(generation) / 7.0f);
        if (!store->Save()) ::_exit(4);
      }
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 20000)(pick)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that ended by itself means a failed read or save, not an interrupted one, so the
    // test stops and shows its code.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself with " << WEXITSTATUS(status);

    // Counted before Reopen, because opening the store clears these leftovers.
    for (const auto& name : FilesIn(folder.path())) interrupted += name.string().find(".tmp-") != std::string::npos;

    services_test::LogCapture log;
    auto store = Reopen();
    ASSERT_TRUE(store->SetAsidePath().empty()) << "iteration " << iteration;
    int generation = store->GetInt("generation", -1);
    // Equal is allowed, as a child may be killed before its first save completes. A lower number
    // would mean that a finished save was lost.
    ASSERT_GE(generation, lastSeen) << "iteration " << iteration;
    ASSERT_EQ(store->GetString("payload"), Payload(generation)) << "iteration " << iteration;
    // Generation 0 was saved by the parent without the f keys, so there is nothing to compare for
    // it.
    if (generation > 0) {
      for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(store->GetFloat("f" + std::to_string(k)), static_cast<float>(generation) / 7.0f);
      }
    }
    advanced += generation > lastSeen;
    lastSeen = generation;
    ASSERT_EQ(log.Count(engine::LogLevel::Warning), 0u);
  }
  EXPECT_EQ(FilesIn(folder.path()), std::vector<fs::path>{SettingsStore::kFileName});
  // Kills must have landed both between and inside saves, or the test proved nothing.
  EXPECT_GT(advanced, 50);
  EXPECT_GT(interrupted, 0);
}

}  // namespace
