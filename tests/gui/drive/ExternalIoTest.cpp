#include "GuiTestSupport.h"
#include "ParameterTab.h"
#include "TExtAusg_Frm.h"
#include "TExtEing_Frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace gui_test;

namespace {

std::int32_t DriveValue(std::uint16_t number, std::uint16_t index) {
    return vdrive::EmbeddedLine::drive()->parameter(number, index).value_or(-999999);
}

// The bit rows the output window shows checked: 'i' "inv", 'a' "an", '-' "aus", bit 0 first.
QString Rows(const TExtAusg_Frm& window) {
    QString rows;
    for (int bit = 0; bit < TExtAusg_Frm::kBits; ++bit) {
        const bool inverted = window.radioButton(3 * bit + 1)->isChecked();
        const bool on = window.radioButton(3 * bit + 2)->isChecked();
        const bool off = window.radioButton(3 * bit + 3)->isChecked();
        rows += inverted + on + off != 1 ? QLatin1Char('?')
                : inverted               ? QLatin1Char('i')
                : on                     ? QLatin1Char('a')
                                         : QLatin1Char('-');
    }
    return rows;
}

} // namespace

// The external inputs and outputs windows against the embedded virtual drive: what they show, what
// reaches parameters 31 and 32, and the values the Parameter tab's upload and download carry.
class ExternalIoTest : public QObject {
    Q_OBJECT

private slots:
    void init() { home_ = FreshCase(vline::TimingMode::Fast); }

    // The Parameter tab's buttons open the windows modally; opening and leaving them write nothing.
    void theParameterTabsButtonsOpenTheWindowsModally() {
        ConnectedProgram p;
        const std::size_t opened = p.recorder->exchangeCount();
        const std::pair<QPushButton*, QString> openers[] = {
            {p.main->TabSheet2->ExtEing_Btn, QStringLiteral("ExtEing_Frm")},
            {p.main->TabSheet2->ExtAusg_Btn, QStringLiteral("ExtAusg_Frm")},
        };
        for (const auto& [button, name] : openers) {
            // The outputs window reads the drive as it shows, so the check waits until the
            // window runs modally.
            QString shownModally;
            QTimer poll;
            connect(&poll, &QTimer::timeout, [&shownModally, &poll] {
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    poll.stop();
                    shownModally = modal->objectName();
                    modal->reject();
                }
            });
            poll.start(10);
            QVERIFY(button->isEnabled());
            button->click();
            QCOMPARE(shownModally, name);
        }
        QVERIFY(p.recorder->writeRequestsFor(31, opened).empty());
        QVERIFY(p.recorder->writeRequestsFor(32, opened).empty());
    }

    void anInvertedInputIsWrittenWithBit7AndShownSoAgain() {
        ConnectedProgram p;
        auto& window =
            *qobject_cast<TExtEing_Frm*>(p.program->window(QStringLiteral("ExtEing_Frm")));
        std::array<std::uint8_t, 4>& inputs = p.main->TabSheet2->externalInputs;
        const std::array<std::uint8_t, 4> before = inputs;
        window.show();
        QVERIFY(!window.Apply_Btn->isEnabled());

        // Cancel keeps the bytes and writes nothing.
        Choose(window.ExtEing_CB[2], 7);
        QVERIFY(window.Apply_Btn->isEnabled());
        window.Cancel_Btn->click();
        QVERIFY(!window.isVisible());
        QVERIFY(inputs == before);
        QVERIFY(p.recorder->writeRequestsFor(31).empty());

        window.show();
        QCOMPARE(window.ExtEing_CB[2]->currentIndex(), before[2] & 0x7F);
        Choose(window.ExtEing_CB[1], 5);
        window.inv_CB[1]->click();
        window.OK_Btn->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(inputs[1], std::uint8_t{0x85});
        QCOMPARE(DriveValue(31, 2), 0x85);
        const auto writes = p.recorder->writeRequestsFor(31);
        QCOMPARE(writes.size(), std::size_t{4});
        for (std::size_t k = 0; k < 4; ++k) {
            // Identifier 7 (write array word), IND k in the high byte.
            QCOMPARE(writes[k].pke, std::uint16_t(0x7000 | 31));
            QCOMPARE(writes[k].ind, std::uint16_t((k + 1) << 8));
            QCOMPARE(writes[k].value, std::int32_t{inputs[k]});
        }

        window.show();
        QVERIFY(window.inv_CB[1]->isChecked());
        QCOMPARE(window.ExtEing_CB[1]->currentIndex(), 5);
        QVERIFY(!window.Apply_Btn->isEnabled());
        // Apply writes and stays open.
        window.inv_CB[1]->click();
        window.Apply_Btn->click();
        QVERIFY(window.isVisible());
        QVERIFY(!window.Apply_Btn->isEnabled());
        QCOMPARE(DriveValue(31, 2), 5);
        window.Cancel_Btn->click();
        QCOMPARE(inputs[1], std::uint8_t{5});

        // The Parameter tab's upload fills the same bytes from the drive.
        inputs = {};
        p.main->TabSheet2->ReadSetupParameters();
        QCOMPARE(inputs[1], std::uint8_t{5});
    }

    void theOutputRowsShowTheMaskAndCancelRestoresIt() {
        ConnectedProgram p;
        QCOMPARE(p.main->session().link.writeElement(32, 1, 0x00010002), 0);
        QCOMPARE(p.main->session().link.writeElement(32, 3, 0x00000300), 0);
        auto& window =
            *qobject_cast<TExtAusg_Frm*>(p.program->window(QStringLiteral("ExtAusg_Frm")));
        std::array<std::int32_t, 4>& masks = p.main->TabSheet2->externalOutputs;
        const std::size_t opened = p.recorder->exchangeCount();
        window.show();
        QCOMPARE(masks[0], 0x00010002);
        QCOMPARE(window.Ausg_CB->currentText(), QStringLiteral("1"));
        QCOMPARE(Rows(window), QStringLiteral("ia--------------"));
        QCOMPARE(window.Ausg_Lab[0]->text(), QStringLiteral("Ausgang 1: 0x00010002"));
        QCOMPARE(window.Ausg_Lab[2]->text(), QStringLiteral("Ausgang 3: 0x00000300"));
        QVERIFY(!window.Apply_Btn->isEnabled());
        const std::array<std::int32_t, 4> read = masks;

        window.radioButton(2)->click();
        QCOMPARE(masks[0], 0x00000003);
        QCOMPARE(window.Ausg_Lab[0]->text(), QStringLiteral("Ausgang 1: 0x00000003"));
        QVERIFY(window.Apply_Btn->isEnabled());
        window.radioButton(6)->click();
        QCOMPARE(masks[0], 0x00000001);

        // Another output is only shown.
        window.Ausg_CB->setCurrentIndex(2);
        QCOMPARE(Rows(window), QStringLiteral("--------aa------"));
        QCOMPARE(masks[0], 0x00000001);
        QCOMPARE(masks[1], read[1]);
        QCOMPARE(masks[2], 0x00000300);
        QCOMPARE(masks[3], read[3]);
        window.radioButton(3 * 9 + 1)->click();
        QCOMPARE(masks[2], 0x02000100);

        window.Cancel_Btn->click();
        QVERIFY(masks == read);
        QVERIFY(p.recorder->writeRequestsFor(32, opened).empty());
        QCOMPARE(DriveValue(32, 1), 0x00010002);

        // OK writes all four masks to 32.
        window.show();
        window.radioButton(2)->click();
        window.OK_Btn->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(DriveValue(32, 1), 0x00000003);
        QCOMPARE(DriveValue(32, 3), 0x00000300);
        const auto writes = p.recorder->writeRequestsFor(32, opened);
        QCOMPARE(writes.size(), std::size_t{4});
        for (std::size_t k = 0; k < 4; ++k) {
            // Identifier 8 (write array double word), IND k in the high byte.
            QCOMPARE(writes[k].pke, std::uint16_t(0x8000 | 32));
            QCOMPARE(writes[k].ind, std::uint16_t((k + 1) << 8));
            QCOMPARE(writes[k].value, masks[k]);
        }

        // After Apply, Cancel goes back to what the drive now holds.
        window.show();
        window.radioButton(3)->click();
        window.Apply_Btn->click();
        QCOMPARE(DriveValue(32, 1), 0x00000002);
        window.radioButton(1)->click();
        window.Cancel_Btn->click();
        QCOMPARE(masks[0], 0x00000002);
    }

    // A read the drive refuses leaves the mask as the program had it, not the value of the
    // answer before; OK and Apply leave that output alone on the drive until the user changes its
    // mask.
    void aRefusedMaskReadKeepsTheMaskTheProgramHadAndIsNotWritten() {
        ConnectedProgram p;
        // The Parameter tab keeps the cyclic thread idle, so the refusal meets the window's read.
        p.main->PageControl1->setCurrentWidget(p.main->TabSheet2);
        LetMonitoringPassEnd();
        QCOMPARE(p.main->session().link.writeElement(32, 1, 0x00010002), 0);
        auto& window =
            *qobject_cast<TExtAusg_Frm*>(p.program->window(QStringLiteral("ExtAusg_Frm")));
        std::array<std::int32_t, 4>& masks = p.main->TabSheet2->externalOutputs;
        const auto openWithRefusedFirstRead = [&] {
            masks[0] = 0x00000005;
            QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17),
                     vline::LineResult::Ok);
            // The refusal is reported; the user cancels the read.
            p.dialogs.answers.push_back(DialogAnswer::Cancel);
            p.dialogs.calls.clear();
            window.show();
            QCOMPARE(p.dialogs.calls.size(), std::size_t{1});
            QCOMPARE(p.dialogs.calls[0].caption, QStringLiteral("Parameter#:32"));
        };
        const auto writtenOutputs = [&](std::size_t from) {
            std::vector<int> outputs;
            for (const auto& write : p.recorder->writeRequestsFor(32, from)) {
                outputs.push_back(write.ind >> 8);
            }
            return outputs;
        };

        openWithRefusedFirstRead();
        QCOMPARE(masks[0], 0x00000005);
        QCOMPARE(masks[1], DriveValue(32, 2));
        QCOMPARE(Rows(window), QStringLiteral("a-a-------------"));
        // Clicking what is already checked changes no mask.
        window.radioButton(2)->click();
        window.radioButton(3 * 2 + 2)->click();
        std::size_t from = p.recorder->exchangeCount();
        window.OK_Btn->click();
        QCOMPARE(writtenOutputs(from), (std::vector<int>{2, 3, 4}));
        QCOMPARE(DriveValue(32, 1), 0x00010002);

        // Apply as well; a real change of the mask is the user's and is written.
        openWithRefusedFirstRead();
        from = p.recorder->exchangeCount();
        window.radioButton(3 * 5 + 3)->click();
        window.Apply_Btn->click();
        QCOMPARE(writtenOutputs(from), (std::vector<int>{2, 3, 4}));
        window.radioButton(3 * 1 + 2)->click();
        from = p.recorder->exchangeCount();
        window.OK_Btn->click();
        QCOMPARE(writtenOutputs(from), (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(DriveValue(32, 1), 0x00000007);
    }

private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(ExternalIoTest)
#include "ExternalIoTest.moc"
