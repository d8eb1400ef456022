// SPDX-License-Identifier: GPL-3.0-or-later
// One typed reading, three ways in: the Fit details window's Evaluate field (offscreen),
// vemtra-calc --evaluate and a line of vemtra-calc --evaluate-file. Each refuses it in the same
// words, or each gives it the same value.
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>
#include <sstream>
#include <string>

#include "app/fit_details/fit_details_window.h"
#include "core/value_uncertainty.h"
#include "form_fixture.h"
#include "support/process_runner.h"

namespace vemtra::testing {
namespace {

// y = 1 + 2x with errors of +-0.01 for x = 0..6, so s > 0 and every reading has a value.
const char* const kLine = "0 0.99\n1 3.01\n2 4.99\n3 7.01\n4 8.99\n5 11.01\n6 12.99\n";

class TypedReadings : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        input_ = File("line.CID", QByteArray(kLine).replace("\n", "\r\n")).toStdString();
        Start();
        Type(kLine);
        OrderList()->setCurrentIndex(0);
        ClickCalculate();
        Pick("FitDetails1");
        auto* window = form_->findChild<FitDetailsWindow*>();
        ASSERT_NE(window, nullptr);
        field_ = window->findChild<QLineEdit*>("evaluateField");
        result_ = window->findChild<QLabel*>("evaluateResult");
        ASSERT_TRUE(field_ && result_);
    }

    ProcessOutcome Calc(const std::vector<std::string>& args) const {
        // Order 1, as the window's order list is set.
        std::vector<std::string> argv = {VEMTRA_CALC, "--order", "1"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"--", input_});
        return RunProcess(argv, {});
    }

    std::string input_;
    QLineEdit* field_ = nullptr;
    QLabel* result_ = nullptr;
};

TEST_F(TypedReadings, EveryFrontEndReadsAlike) {
    const struct {
        const char* typed;
        const char* refusal;  // nullptr: a reading of this value
        double value;
    } cases[] = {
        {"inf", "not a number: <inf>", 0},
        {"-inf", "not a number: <-inf>", 0},
        {"nan", "not a number: <nan>", 0},
        {"1e99999", "out of range: <1e99999>", 0},
        {"-1e5000", "out of range: <-1e5000>", 0},
        {"", "no reading", 0},
        {"   ", "no reading", 0},
        {"12x", "not a number: <12x>", 0},
        {"1,5", "not a number: <1,5>", 0},
        {"0x1p1", "not a number: <0x1p1>", 0},
        {"1 2", "not a number: <1 2>", 0},
        {" 3 ", nullptr, 7},
        {"+2.5", nullptr, 6},
        {"5e-1", nullptr, 2},
    };
    const QRegularExpression windowValue(R"(^(\S+) \x{00b1} )");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed <") + c.typed + ">");
        field_->setText(c.typed);
        const QString shown = result_->text();
        const ProcessOutcome argument = Calc({"--evaluate", c.typed});
        const bool blank = std::string(c.typed).find_first_not_of(' ') == std::string::npos;

        if (c.refusal != nullptr) {
            const std::string words = c.refusal;
            EXPECT_TRUE(shown.startsWith(QString::fromStdString("Cannot evaluate: " + words + ".")))
                << shown.toStdString();
            EXPECT_EQ(argument.status, 64);
            EXPECT_TRUE(argument.err.starts_with("vemtra-calc: --evaluate: " + words + "\n"))
                << argument.err;
            // A list skips its empty lines: there is nothing to refuse.
            if (blank) continue;
            const QString list = File("readings.txt", QByteArray(c.typed) + "\n");
            const ProcessOutcome file = Calc({"--evaluate-file", list.toStdString()});
            EXPECT_EQ(file.status, 3);
            EXPECT_EQ(file.err, "line 1: " + words + "\n");
            continue;
        }

        // The curve is near 1 + 2x; all three give the same value.
        const QRegularExpressionMatch m = windowValue.match(shown);
        ASSERT_TRUE(m.hasMatch()) << shown.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), c.value, 0.01);
        ASSERT_EQ(argument.status, 0) << argument.err;
        const QString list = File("readings.txt", QByteArray(c.typed) + "\n");
        const ProcessOutcome file = Calc({"--evaluate-file", list.toStdString()});
        ASSERT_EQ(file.status, 0) << file.err;
        // line,reading,value,u_c,U,...: the file keeps every digit; the window agrees with it.
        const std::string record = file.out.substr(file.out.find("\r\n") + 2);
        std::istringstream fields(record);
        std::string field;
        for (int skip = 0; skip < 3; ++skip) std::getline(fields, field, ',');
        const long double value = std::stold(field);  // third: value
        for (int skip = 0; skip < 2; ++skip) std::getline(fields, field, ',');
        const long double expanded = std::stold(field);  // fifth: U
        // The window shows the file's value and U rounded as GUM 7.2.6 asks.
        EXPECT_TRUE(shown.startsWith(
            QString::fromStdString(ValueWithUncertaintyText(value, expanded, " \u00b1 ") + " ")))
            << shown.toStdString();
        // The argument's line is the same value with U, rounded as GUM 7.2.6 asks.
        const auto at = argument.out.rfind("Reading ");
        ASSERT_NE(at, std::string::npos) << argument.out;
        const std::string shownByArgument = argument.out.substr(argument.out.find(": ", at) + 2);
        EXPECT_TRUE(
            shownByArgument.starts_with(ValueWithUncertaintyText(value, expanded) + " (U, "))
            << shownByArgument;
    }
}

}  // namespace
}  // namespace vemtra::testing
