#pragma once

#include <string>
#include <string_view>

#include "core/GroundMode.h"
#include "core/SettingsKeys.h"
#include "engine/core/Component.h"
#include "engine/services/HttpClient.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "ranking/EncryptSendScoreObject.h"
#include "ranking/ScoreDailyRank.h"
#include "ranking/ScoreSenderObject.h"

// App-wide client of the game's score server: the account login (creating the account the first
// time), the daily-rank queries while a tower grows, and the submission of every finished game.
// Every request is a routine waiting on the HTTP client, so no frame ever waits for the network;
// each one ends after requestTimeoutSeconds at most. Failures are logged and dropped. The
// password and the token never appear in a log line.
class KbScoreServerManager : public engine::Component {
 public:
  static engine::Ref<KbScoreServerManager> mInstance;
  static constexpr double kRequestTimeoutSeconds = 30.0;
  // Set by the first failed request of a run, which is also told on stderr whatever the log
  // switch says (one line: an unreachable server would otherwise fail in silence all run long).
  static bool failureNoticeGiven;

  // The login token of the last successful login or account creation; memory only.
  std::string token;

  // nullptr: the app's client (engine::HttpClient::Default()). Tests plug in their own.
  engine::HttpClient* httpClient = nullptr;
  double requestTimeoutSeconds = kRequestTimeoutSeconds;

  // The registered instance, or a new persistent "KbScoreServerManager" object carrying one.
  static KbScoreServerManager* Instance();

  void Awake() override;

  // Logs in (creating the account on a "no auth" answer) unless "stop_dailyrank" is 1.
  void LoginAction();
  // One daily-rank query. The answer goes to the asker (a component that is a KbDailyRankReceiver)
  // if it is still alive and its scene has not been loaded again when the answer arrives.
  void GetDailyRank(int height, int count, engine::Component* asker);
  // Sends an encrypted record unless "stop_dailyrank" is 1 or the record is incomplete.
  void SendScoreWithHeightEnctypted(EncryptSendScoreObject payload);
  // The stored account name and password, made on first use and kept.
  std::string GenerateUsernameID();
  std::string GeneratePassword();

  // What the game's SendScore does at game over: builds the record of the finished game
  // (height in hundredths, animal count), encrypts it and submits it.
  void SendFinishedGame(int height, int countscore);
  static ScoreSenderObject MakeScoreRecord(int height, int countscore);

  static bool DailyRankStopped();
  static const char* ModeName(GroundMode mode);

 private:
  engine::Routine LoginRoutine();
  engine::Routine CreateUserRoutine();
  engine::Routine DailyRankRoutine(int height, int count, engine::Ref<engine::Component> asker);
  engine::Routine SubmitRoutine(EncryptSendScoreObject payload);

  engine::HttpClient* Client() const;
  std::string BaseUrl() const;
  engine::HttpRequest Request(std::string method, std::string path) const;
  std::string StoredCredential(const SettingKey<const char*>& key);
  // Reply text for the log with the credentials cut out and its length bounded.
  std::string ForLog(std::string_view text) const;
  void LogOutcome(const char* what, const engine::HttpResponse& response) const;
};
