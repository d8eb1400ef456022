// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/input_run.h"

#include <new>
#include <utility>

#include "core/compact_document.h"
#include "core/headless_host.h"
#include "core/platform_error.h"

namespace vemtra {

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Report:
            return "report";
        case Outcome::InputError:
            return "input-error";
        case Outcome::Stopped:
            return "stopped";
        case Outcome::Unreadable:
            break;
    }
    return "unreadable";
}

InputRun RunInput(const std::string& path, int order, bool offset, std::FILE* echo,
                  std::size_t keepMessages, InputKind kind, bool keepReport) {
    InputRun run;
    CompactDocument document;
    try {
        // Loaded as Open does: its lines, and the header conversion of an IN file.
        document = LoadCompactInput(path, kind);
    } catch (const PlatformError& error) {
        run.error = error.what();
        return run;
    } catch (const std::bad_alloc&) {
        run.error = kOutOfMemory;
        return run;
    }

    return RunDocument(document, order, offset, echo, keepMessages, keepReport);
}

InputRun RunDocument(const CompactDocument& document, int order, bool offset, std::FILE* echo,
                     std::size_t keepMessages, bool keepReport) {
    InputRun run;
    for (std::size_t i = 0; i < document.size(); ++i) NoteQuantityLine(document.line(i), run.units);

    // A freshly started window: nothing in the pane, the order item as asked.
    HeadlessHost host(document, order - 1, offset, echo, keepMessages, keepReport);
    try {
        run.result = CalculationRun(host);
        run.outcome =
            run.result.ending == RunEnding::Report ? Outcome::Report : Outcome::InputError;
    } catch (const PlatformError& error) {
        run.outcome = Outcome::Stopped;
        run.error = error.what();
    } catch (const std::bad_alloc&) {
        run.outcome = Outcome::Stopped;
        run.error = kOutOfMemory;
    }
    run.paneBytes = host.TakePaneBytes();
    run.messages = host.Messages();
    run.messageCount = host.MessageCount();
    return run;
}

}  // namespace vemtra
