// The technical report's body.
#include "crash/ReportBody_win.h"

namespace qv {

void CreateReportBody(const ReportContext& context, std::vector<std::string>& lines) {
  lines.push_back("Main thread ID = " + std::to_string(context.mainThreadId));
  lines.push_back("Exception thread ID = " + std::to_string(context.exceptionThreadId));
}

}  // namespace qv
