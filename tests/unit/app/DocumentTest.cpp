#include "TMyDocument.h"
#include "TView.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts its refreshes and may act inside them.
class CountingView : public TView {
public:
    void DocumentChanged(TDocument& document) override {
        ++refreshes;
        if (onRefresh) {
            onRefresh(static_cast<TMyDocument&>(document));
        }
    }
    int refreshes = 0;
    std::function<void(TMyDocument&)> onRefresh;
};

using Setter = std::function<void(TMyDocument&)>;

struct SetterCase {
    const char* name;
    Setter sameValue;
    Setter newValue;
};

TEST(DocumentTest, SettersNotifyOnlyOnARealChange) {
    const SetterCase cases[] = {
        {"position P", [](auto& d) { d.SetPosP(0); }, [](auto& d) { d.SetPosP(5); }},
        {"position I", [](auto& d) { d.SetPosI(0); }, [](auto& d) { d.SetPosI(-1); }},
        {"speed P", [](auto& d) { d.SetSpeedP(0); }, [](auto& d) { d.SetSpeedP(7); }},
        {"speed I", [](auto& d) { d.SetSpeedI(0); }, [](auto& d) { d.SetSpeedI(9); }},
        {"position unit", [](auto& d) { d.SetPositionUnit(QStringLiteral("um")); },
         [](auto& d) { d.SetPositionUnit(QStringLiteral("mm")); }},
        {"time unit", [](auto& d) { d.SetTimeUnit(QString::fromLatin1("s")); },
         [](auto& d) { d.SetTimeUnit(QStringLiteral("min")); }},
        {"upper limit", [](auto& d) { d.SetUpperLimit(1024); },
         [](auto& d) { d.SetUpperLimit(2048); }},
        {"lower limit", [](auto& d) { d.SetLowerLimit(0); }, [](auto& d) { d.SetLowerLimit(-5); }},
        {"target", [](auto& d) { d.SetTargetPosition(512); },
         [](auto& d) { d.SetTargetPosition(513); }},
        {"speed set-point", [](auto& d) { d.SetSpeedSetPoint(QStringLiteral("50")); },
         [](auto& d) { d.SetSpeedSetPoint(QStringLiteral("050")); }},
        {"reference speed", [](auto& d) { d.SetReferenceSpeed(0); },
         [](auto& d) { d.SetReferenceSpeed(3000); }},
        {"current limit", [](auto& d) { d.SetCurrentLimit(0); },
         [](auto& d) { d.SetCurrentLimit(800); }},
        {"scale start", [](auto& d) { d.SetScaleStart(0); },
         [](auto& d) { d.SetScaleStart(-3000); }},
        {"scale end", [](auto& d) { d.SetScaleEnd(0); }, [](auto& d) { d.SetScaleEnd(3000); }},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMyDocument document;
        CountingView view;
        document.Attach(view);
        ASSERT_EQ(view.refreshes, 1);
        c.sameValue(document);
        EXPECT_EQ(view.refreshes, 1) << "the value it already holds";
        c.newValue(document);
        EXPECT_EQ(view.refreshes, 2) << "a new value";
        c.newValue(document);
        EXPECT_EQ(view.refreshes, 2) << "the new value again";
    }
}

TEST(DocumentTest, DefaultsAreTheStartValues) {
    TMyDocument document;
    document.SetTargetPosition(1);
    document.SetPositionUnit(QStringLiteral("mm"));
    document.SetDefaults();
    EXPECT_EQ(document.TargetPosition(), 512);
    EXPECT_EQ(document.PositionUnit(), QStringLiteral("um"));
    EXPECT_EQ(document.TimeUnit(), QStringLiteral("s"));
    EXPECT_EQ(document.UpperLimit(), 1024);
    EXPECT_EQ(document.LowerLimit(), 0);
    EXPECT_EQ(document.SpeedSetPoint(), QStringLiteral("50"));
    EXPECT_EQ(document.ScaleStart(), 0);
    EXPECT_EQ(document.ScaleEnd(), 0);
}

TEST(DocumentTest, AttachingTwiceKeepsOneEntryAndRefreshesEachTime) {
    TMyDocument document;
    CountingView first;
    CountingView second;
    document.Attach(first);
    document.Attach(second);
    document.Attach(first);
    EXPECT_EQ(document.viewCount(), 2);
    EXPECT_EQ(first.refreshes, 2);
    document.SetUpperLimit(7);
    EXPECT_EQ(first.refreshes, 3) << "still notified once per change";
    EXPECT_EQ(second.refreshes, 2);
}

TEST(DocumentTest, ViewsAreNotifiedInRegistrationOrder) {
    TMyDocument document;
    std::vector<int> order;
    CountingView first;
    CountingView second;
    first.onRefresh = [&](TMyDocument&) { order.push_back(1); };
    second.onRefresh = [&](TMyDocument&) { order.push_back(2); };
    document.Attach(second);
    document.Attach(first);
    order.clear();
    document.Notify();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(DocumentTest, AChangeInsideARefreshNotifiesAgainAndSettles) {
    TMyDocument document;
    CountingView view;
    // Like the main window: its refresh copies an edit's value into the document.
    view.onRefresh = [](TMyDocument& d) { d.SetCurrentLimit(250); };
    document.Attach(view);
    // The outer refresh changed the value, which ran one nested refresh that found it unchanged.
    EXPECT_EQ(view.refreshes, 2);
    EXPECT_EQ(document.CurrentLimit(), 250);
    document.SetScaleEnd(10);
    EXPECT_EQ(view.refreshes, 3);
}

} // namespace
