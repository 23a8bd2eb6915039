/*
 * Runs HTTP requests on libcurl from one worker thread and hands the results back through a
 * MainThreadQueue. Send puts a Job into incoming_ under mutex_ and wakes the worker; Run takes the
 * whole queue, prepares the jobs, drives the transfers and passes finished ones to Finish, which
 * posts the completion and lowers inFlight_. Shutdown closes the intake, waits if asked, then sets
 * stop_ and joins the thread. While the worker runs, other threads touch the multi handle only
 * through curl_multi_wakeup.
 */
#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <unordered_map>

#include "engine/services/Log.h"

#ifndef CRITTER_APP_VERSION
#define CRITTER_APP_VERSION "0.0.0"
#endif

namespace platform {
namespace {

constexpr long kDefaultTimeoutMs = 30000;
constexpr const char* kAbandoned = "abandoned at shutdown";

void GlobalInit() {
  // The flag is shared by all clients in the process, so a second client does not initialise
  // libcurl again.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Scheme, host and path only: query strings may carry tokens and never reach the log.
std::string LoggableUrl(const std::string& url) {
  // "host/a?k=1" becomes "host/a?..."; a fragment is cut the same way, so "host/a#top" gives
  // "host/a?..." too.
  size_t cut = url.find_first_of("?#");
  return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}

bool IsToken(const std::string& text) {
  if (text.empty()) return false;
  // Unsigned, so bytes from 128 up fail the c >= 127 test instead of turning negative.
  for (unsigned char c : text) {
    if (c <= 32 || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == ';' || c == '"' ||
        c == '/' || c == '[' || c == ']' || c == '?' || c == '=' || c == '{' || c == '}' || c == '\\' ||
        c == '<' || c == '>' || c == '@') {
      return false;
    }
  }
  return true;
}

// Line breaks in a value would let the caller's data start a header or a request of its own.
bool IsHeaderValue(const std::string& text) {
  for (char c : text) {
    // A NUL counts too: the header line is passed on as a C string and would end there.
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

// Ignores case, as header names do: "expect" matches "Expect".
bool SameHeaderName(const std::string& a, const char* b) {
  return curl_strequal(a.c_str(), b) != 0;
}

size_t AppendBody(char* data, size_t size, size_t count, void* userdata) {
  // libcurl aborts the transfer if the returned count differs from what it delivered.
  static_cast<std::string*>(userdata)->append(data, size * count);
  return size * count;
}

}  // namespace

// One request from Send to Finish. The easy handle keeps raw pointers into the job (body,
// errorBuffer, request.body), so a job stays at one heap address and only its unique_ptr moves.
struct CurlHttpClient::Job {
  engine::HttpRequest request;
  Completion onDone;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Job() {
    // The handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  // Returns an error text, or "" when the transfer is ready to run.
  std::string Prepare(const std::string& caFile) {
    // Checked before any curl object exists, since the method can go into the request line as it
    // stands.
    if (!IsToken(request.method)) return "invalid method";
    for (const auto& [name, value] : request.headers) {
      if (!IsToken(name) || !IsHeaderValue(value)) return "invalid header";
    }
    easy = curl_easy_init();
    if (!easy) return "out of memory";

    bool callerSetsExpect = false;
    for (const auto& [name, value] : request.headers) {
      std::string line = value.empty() ? name + ";" : name + ": " + value;  // "X;" sends an empty header
      curl_slist* grown = curl_slist_append(headers, line.c_str());
      // On failure the old list is still in headers, so the destructor frees it.
      if (!grown) return "out of memory";
      headers = grown;
      if (SameHeaderName(name, "Expect")) callerSetsExpect = true;
    }
    // Servers that ignore 100-continue would otherwise stall large bodies by a second.
    if (!callerSetsExpect) {
      // A name with a colon and nothing after it makes libcurl leave out the header it would add
      // itself.
      curl_slist* grown = curl_slist_append(headers, "Expect:");
      if (!grown) return "out of memory";
      headers = grown;
    }

    long timeoutMs = kDefaultTimeoutMs;
    // Zero, negative, infinite and NaN timeouts fall back to the default. The floor of 1 matters
    // because libcurl reads 0 as no limit: 0.0002 s rounds to 0 ms and becomes 1.
    if (request.timeoutSeconds > 0 && std::isfinite(request.timeoutSeconds)) {
      timeoutMs = std::max(1L, static_cast<long>(std::llround(request.timeoutSeconds * 1000.0)));
    }

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for timeouts, which is unsafe in a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Set apart from the first URL's protocols, so a redirect cannot lead to another scheme
    // either.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "CritterStack/" CRITTER_APP_VERSION);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);

    const std::string& method = request.method;
    // A GET that carries a body takes the last branch instead, where the method name is set by
    // hand.
    if (method == "GET" && request.body.empty()) {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      // Tells libcurl to expect no body; naming HEAD as a custom request would leave it waiting
      // for one.
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
      } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
      }
      if (method == "POST" || !request.body.empty()) {
        // POSTFIELDS turns the request into a POST, but CUSTOMREQUEST keeps the name sent, so a
        // PUT stays a PUT. The explicit size lets the body hold NUL bytes, and libcurl does not
        // copy the data, so request.body must stay unchanged until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
      }
    }
    return "";
  }
};

// Keeps the curl types out of the header. Run empties active before it returns, so no transfer is
// still attached when the multi handle is cleaned up.
struct CurlHttpClient::Worker {
  CURLM* multi = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Job>> active;
  ~Worker() {
    if (multi) curl_multi_cleanup(multi);
  }
};

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options)
    : options_(std::move(options)),
      queue_(options_.queue ? options_.queue : &engine::MainThreadQueue::Instance()),
      worker_(std::make_unique<Worker>()) {
  GlobalInit();
  worker_->multi = curl_multi_init();
  if (!worker_->multi) {
    engine::Log::Error("HTTP client could not start (curl_multi_init failed); requests will fail");
    // With no thread to serve them, requests take Send's rejection path, and Shutdown finds
    // nothing to join.
    accepting_ = false;
    stop_ = true;
    return;
  }
  // Started last, so Run sees the finished members.
  thread_ = std::thread([this] { Run(); });
}

CurlHttpClient::~CurlHttpClient() { Shutdown(0); }

void CurlHttpClient::Send(engine::HttpRequest request, Completion onDone) {
  auto job = std::make_unique<Job>();
  job->request = std::move(request);
  job->onDone = std::move(onDone);
  {
    std::lock_guard lock(mutex_);
    if (accepting_) {
      incoming_.push_back(std::move(job));
      ++inFlight_;
    }
  }
  // An accepted job was moved away and is null here. A rejected one was never counted, so it goes
  // to Post and not to Finish, which would lower inFlight_.
  if (job) {
    engine::HttpResponse response;
    response.error = "HTTP client is shut down";
    engine::Log::Warning("HTTP " + job->request.method + " " + LoggableUrl(job->request.url) +
                         " failed: " + response.error);
    Post(std::move(job->onDone), std::move(response));
    return;
  }
  curl_multi_wakeup(worker_->multi);
}

size_t CurlHttpClient::InFlight() const {
  std::lock_guard lock(mutex_);
  return inFlight_;
}

void CurlHttpClient::Shutdown(double graceSeconds) {
  std::lock_guard once(shutdownMutex_);
  {
    std::unique_lock lock(mutex_);
    accepting_ = false;
    if (graceSeconds > 0 && std::isfinite(graceSeconds)) {
      // Waiting releases mutex_, so the worker can go on taking jobs and lowering the count.
      idle_.wait_for(lock, std::chrono::duration<double>(graceSeconds), [this] { return inFlight_ == 0; });
    }
    stop_ = true;
  }
  if (thread_.joinable()) {
    curl_multi_wakeup(worker_->multi);
    thread_.join();
  }
}

void CurlHttpClient::Post(Completion onDone, engine::HttpResponse response) {
  if (!onDone) return;
  // Mutable, so that the response can be moved out of the closure when it runs.
  queue_->Post([onDone = std::move(onDone), response = std::move(response)]() mutable {
    onDone(std::move(response));
  });
}

void CurlHttpClient::Finish(std::unique_ptr<Job> job, engine::HttpResponse response) {
  if (!response.error.empty()) {
    engine::Log::Warning("HTTP " + job->request.method + " " + LoggableUrl(job->request.url) +
                         " failed: " + response.error);
  } else if (!response.ok()) {
    engine::Log::Message("HTTP " + job->request.method + " " + LoggableUrl(job->request.url) + " answered " +
                         std::to_string(response.status));
  }
  // inFlight_ falls once the completion is queued, not once it has run.
  Post(std::move(job->onDone), std::move(response));
  job.reset();  // frees the transfer before the count says it is done
  {
    std::lock_guard lock(mutex_);
    --inFlight_;
  }
  idle_.notify_all();
}

void CurlHttpClient::Run() {
  CURLM* multi = worker_->multi;
  auto& active = worker_->active;
  for (;;) {
    std::deque<std::unique_ptr<Job>> batch;
    bool stopping;
    {
      std::lock_guard lock(mutex_);
      // Taking the jobs and reading stop_ under one lock means no accepted job is missed:
      // accepting_ is already false when stop_ is set. The lock is dropped before the slow work,
      // so Send hardly waits.
      batch.swap(incoming_);
      stopping = stop_;
    }
    if (stopping) {
      engine::HttpResponse abandoned;
      abandoned.error = kAbandoned;
      for (auto& [easy, job] : active) {
        // Detached before Finish destroys the job and its easy handle.
        curl_multi_remove_handle(multi, easy);
        Finish(std::move(job), abandoned);
      }
      active.clear();
      for (auto& job : batch) Finish(std::move(job), abandoned);
      return;
    }

    for (auto& job : batch) {
      std::string problem = job->Prepare(options_.caFile);
      if (problem.empty() && curl_multi_add_handle(multi, job->easy) != CURLM_OK) problem = "cannot start transfer";
      if (!problem.empty()) {
        engine::HttpResponse response;
        response.error = problem;
        // The job never reached active; its destructor frees whatever Prepare had made.
        Finish(std::move(job), std::move(response));
        continue;
      }
      CURL* easy = job->easy;
      active.emplace(easy, std::move(job));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      // Copied now, because the message does not outlive curl_multi_remove_handle.
      CURLcode result = message->data.result;
      auto it = active.find(easy);
      if (it == active.end()) continue;
      std::unique_ptr<Job> job = std::move(it->second);
      active.erase(it);
      curl_multi_remove_handle(multi, easy);

      engine::HttpResponse response;
      // Any HTTP status counts as a completed transfer: a 404 arrives with its status and body and
      // an empty error.
      if (result == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(job->body);
      } else if (result == CURLE_OPERATION_TIMEDOUT) {
        response.error = "timeout";
      } else {
        response.error = job->errorBuffer[0] ? job->errorBuffer : curl_easy_strerror(result);
      }
      Finish(std::move(job), std::move(response));
    }

    // Sleeps until there is socket activity, a wakeup or one second has passed. A wakeup sent
    // before the poll starts still ends it at once.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace platform
