/*
 * Carries out the operator's feedback and push commands directly on the store. Handles picks by
 * the first word alone, and Run then checks the full form, printing results to out and complaints
 * to err.
 */
#include "server/titleservices/TitleServicesAdmin.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "server/titleservices/TitleServiceStore.h"
#include "server/titleservices/Utf8Text.h"

namespace critter_server {
namespace {

constexpr const char* kSender = "Critter Stack";
constexpr std::size_t kMaxPushCodePoints = 500;

// Formats seconds since 1970 as UTC: 0 gives "1970-01-01 00:00:00Z", 20 characters plus the
// terminator, well within the buffer.
std::string Utc(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &tm);
  return text;
}

int ListFeedback(TitleServiceStore& store, std::ostream& out) {
  // One JSON object a line: the texts may hold anything, and a line per report reads well in a pager.
  for (const FeedbackEntry& entry : store.ListFeedback()) {
    const nlohmann::json line = {{"id", entry.id},           {"received", Utc(entry.receivedAt)},
                                 {"from", entry.remoteAddress}, {"version", entry.appVersion},
                                 {"system", entry.os},       {"device", entry.device},
                                 {"text", entry.text}};
    // Bytes that are not UTF-8 are replaced, so one odd report cannot stop the listing with an
    // exception. Line breaks inside a text are escaped, which keeps each report on its line.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
  return 0;
}

int SendPush(TitleServiceStore& store, const std::string& text, std::ostream& out, std::ostream& err) {
  const auto length = Utf8Text::CodePoints(text);
  // The missing-value test must come first, as length is dereferenced after it. Line breaks and
  // tabs are allowed.
  if (!length || *length == 0 || *length > kMaxPushCodePoints || Utf8Text::HasControlCharacters(text, true)) {
    err << "critter-server: a push message is 1 to " << kMaxPushCodePoints << " characters of UTF-8 text\n";
    return 2;
  }
  const std::int64_t id = store.QueueMessage(kSender, text, static_cast<std::int64_t>(std::time(nullptr)));
  // The count covers all registered installs, not those that have received the message.
  out << "queued message " << id << " for " << store.InstallCount() << " installs\n";
  return 0;
}

}  // namespace

bool TitleServicesAdmin::Handles(const std::vector<std::string>& args) {
  // A bare "push" is accepted here so that Run can answer it with the usage line.
  return !args.empty() && (args[0] == "feedback" || args[0] == "push");
}

int TitleServicesAdmin::Run(TitleServiceStore& store, const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err) {
  if (args.size() == 2 && args[0] == "feedback" && args[1] == "list") return ListFeedback(store, out);
  // The text must be a single argument: an unquoted "push send hello there" has four and gets the
  // usage line.
  if (args.size() == 3 && args[0] == "push" && args[1] == "send") return SendPush(store, args[2], out, err);
  err << "critter-server: admin commands here: feedback list | push send TEXT\n";
  return 2;
}

}  // namespace critter_server
