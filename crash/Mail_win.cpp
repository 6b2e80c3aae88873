#include "crash/Mail_win.h"

#include <mapi.h>

#include "platform/SystemFunction_win.h"

namespace qv {
namespace {

// Codes without a case share the last text; the number that SendMailWithClient appends still tells
// them apart.
std::string MapiErrorText(ULONG code) {
  switch (code) {
    case MAPI_E_FAILURE: return "General MAPI failure";
    case MAPI_E_LOGIN_FAILURE: return "Failed to log on to the mail system";
    case MAPI_E_DISK_FULL: return "Disk full";
    case MAPI_E_INSUFFICIENT_MEMORY: return "Not enough memory";
    case MAPI_E_TOO_MANY_SESSIONS: return "Too many sessions open at once";
    case MAPI_E_TOO_MANY_FILES: return "Too many files";
    case MAPI_E_TOO_MANY_RECIPIENTS: return "Too many recipients";
    case MAPI_E_ATTACHMENT_NOT_FOUND: return "Attachment not found";
    case MAPI_E_ATTACHMENT_OPEN_FAILURE: return "Failed to open the attachment";
    case MAPI_E_UNKNOWN_RECIPIENT: return "Unknown recipient";
    case MAPI_E_BAD_RECIPTYPE: return "Bad recipient type";
    case MAPI_E_TEXT_TOO_LARGE: return "Text too large";
    case MAPI_E_AMBIGUOUS_RECIPIENT: return "Ambiguous recipient";
    case MAPI_E_INVALID_RECIPS: return "Invalid recipients";
    case MAPI_E_NOT_SUPPORTED: return "Not supported by the mail system";
    default: return "Mail system error";
  }
}

}  // namespace

void SendMailWithClient(HWND parent, const MailMessage& message) {
  // The send pointer leads into this library, so the handle stays in scope until the call has
  // returned.
  const LibraryHandle mapi(mapiSendMailStandIn != nullptr ? nullptr : LoadSystemLibrary("mapi32.dll"));
  const auto send = mapiSendMailStandIn != nullptr ? mapiSendMailStandIn
                    : mapi.Get() != nullptr
                        ? reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(mapi.Get(), "MAPISendMail")))
                        : nullptr;
  // A library that did not load and one without the export both end here.
  if (send == nullptr) throw EMapiError(MAPI_E_NOT_SUPPORTED, "No simple MAPI mail system is installed");

  // The MAPI structures take non-const char pointers and do not own the text, so these local
  // copies must outlive the call.
  std::string recipient = message.recipient, name, subject = message.subject, body = message.body;
  MapiRecipDesc to{};
  to.ulRecipClass = MAPI_TO;
  to.lpszName = name.data();
  to.lpszAddress = recipient.data();
  MapiMessage mail{};
  mail.lpszSubject = subject.data();
  mail.lpszNoteText = body.data();
  mail.nRecipCount = 1;
  mail.lpRecips = &to;
  // Session 0 means no earlier logon; MAPI_LOGON_UI lets the mail system ask for one.
  const ULONG result = send(0, reinterpret_cast<ULONG_PTR>(parent), &mail, MAPI_DIALOG | MAPI_LOGON_UI, 0);
  if (result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT) return;
  // MAPI_E_FAILURE, which is 2, gives "General MAPI failure (MAPI error 2)".
  throw EMapiError(result, MapiErrorText(result) + " (MAPI error " + std::to_string(result) + ")");
}

}  // namespace qv
