// Test-only access to the usage report's hand-off between launches and the sender.
#pragma once

// Defined by the usage report as null. Called on the launching thread when a
// launch leaves its report to the sender already running, and on the sender
// when it has let go of the waiting reports and is about to end.
extern void (*g_usageReportLeftToSender)();
extern void (*g_usageReportSenderEnding)();
