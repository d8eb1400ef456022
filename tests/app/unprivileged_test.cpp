#include "support/unprivileged.h"

namespace vemtra::testing {
namespace {

TEST(PermissionCases, HoldForAnUnprivilegedUser) {
    ProcessOptions options;
    options.setEnv["QT_QPA_PLATFORM"] = "offscreen";
    options.unsetEnv = {"XDG_RUNTIME_DIR"};
    ExpectUnprivilegedCasesPass(VEMTRA_FIXTURES, options);
}

}  // namespace
}  // namespace vemtra::testing
