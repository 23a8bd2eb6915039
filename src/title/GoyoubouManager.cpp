/*
 * Checks the typed feedback, posts it from a coroutine and reports the outcome through an alert.
 * PostAction filters out empty and repeated text before PostData starts; the sending flag blocks
 * another post until the response is in. The last delivered text is remembered to recognise a
 * repeat. A failed post keeps both the text and the open form, so the player can try again.
 */
#include "title/GoyoubouManager.h"

#include "core/AppLanguage.h"
#include "core/KbCommonAction.h"
#include "core/KbPopUp.h"
#include "core/KbSimpleAlert.h"
#include "core/LocalizeManager.h"
#include "engine/device/Device.h"
#include "engine/device/HostFacts.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/HttpClient.h"
#include "engine/services/WebRequest.h"
#include "engine/services/Log.h"

void GoyoubouManager::Start() {
  if (subText) subText->text.clear();
}

void GoyoubouManager::ShowAction() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  auto* popUp = gameObject().GetComponent<KbPopUp>();
  if (!popUp) return;
  popUp->PopUpForScreen(kShortScreenRatio, kShortScreenScale);
}

void GoyoubouManager::CloseAction() {
  if (auto* popUp = gameObject().GetComponent<KbPopUp>()) popUp->Close();
}

// The input field takes precedence and the plain label serves only when no field is bound. With
// neither, the text is empty and PostAction treats it as nothing typed.
std::string GoyoubouManager::TypedText() const {
  if (inputField) return inputField->text();
  return inputFieldText ? inputFieldText->text : std::string();
}

void GoyoubouManager::PostAction() {
  if (sending) return;
  const std::string typed = TypedText();
  if (typed.empty()) {
    if (placeHolderText) {
      const bool japanese = LocalizeManager::Instance()->language == AppLanguage::Japanese;
      placeHolderText->text = japanese ? kPlaceholderJp : kPlaceholderEn;
    }
    return;
  }
  // Only the last delivered text is compared, so sending A, then B, then A again posts all three.
  if (typed == alreadySendText) {
    ShowAlreadySendAlert();
    return;
  }
  KbCommonAction::Instance()->ButtonPressedHaptic();
  StartCoroutine(PostData());
}

std::vector<std::pair<std::string, std::string>> GoyoubouManager::FormFields(const std::string& text) {
  const engine::Device& device = engine::Device::Current();
  return {
      {"entry.1059256184", text},
      {"entry.1326304930", engine::HostFacts::OperatingSystem()},
      {"entry.205201509", std::string(engine::Device::appVersion())},
      {"entry.1582749062", engine::HostFacts::HostName() + " : " + device.model()},
  };
}

engine::Routine GoyoubouManager::PostData() {
  if (subText) subText->text = kSendingText;
  sending = true;

  // Taken before the wait because the field can change while the request runs; the copy is what
  // gets remembered as sent.
  const std::string typed = TypedText();
  engine::HttpRequest request;
  request.method = "POST";
  request.url = engine::BuildConfig::Instance().GetString("feedbackFormUrl");
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = engine::HttpClient::FormEncode(FormFields(typed));

  engine::HttpClient* client = engine::HttpClient::Default();
  engine::HttpResponse response;
  if (client && !request.url.empty()) {
    response = co_await engine::WebRequest(*client, request);
  } else {
    // A missing client or address is turned into an ordinary response error, so it goes through
    // the same cleanup and alert as a network failure.
    response.error = "no feedback address configured";
  }

  // Reset ahead of the outcome test, so a failure also unlocks the form.
  sending = false;
  if (subText) subText->text.clear();
  // An error text, status 0 or anything from 400 up is a failure: 404 is logged as "HTTP 404",
  // while 200 or 302 passes as delivered.
  if (!response.error.empty() || response.status == 0 || response.status >= 400) {
    engine::Log::Error("feedback post failed: " +
                       (response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error));
    ShowFailAlert();
    co_return;
  }
  alreadySendText = typed;
  if (inputField) {
    inputField->SetText("");
  } else if (inputFieldText) {
    inputFieldText->text.clear();
  }
  ShowSuccessAlert();
}

// The form closes even when no alert object is bound. Success and repeats close it before the
// alert; a failure leaves it open with its text.
void GoyoubouManager::ShowOutcome(const char* jpText, const char* enText, bool closeFormFirst) {
  if (closeFormFirst) CloseAction();
  if (!completeAlertObject) return;
  if (auto* alert = completeAlertObject->GetComponent<KbSimpleAlert>()) alert->Show(jpText, enText);
}

void GoyoubouManager::ShowSuccessAlert() {
  ShowOutcome("送信完了いたしました。\nありがとうございます。", "Thank you for Reporting.", true);
}

void GoyoubouManager::ShowAlreadySendAlert() {
  ShowOutcome("送信済みです。\nありがとうございます。", "Report completed.", true);
}

void GoyoubouManager::ShowFailAlert() { ShowOutcome("送信失敗。もう一度お試しください。", "Report Failed.", false); }
