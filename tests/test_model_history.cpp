// Undo history of the characteristic: steps, merging, reads recorded as one step, the device
// baseline behind change marks and discard.
#include "Configuration.h"

#include <QtTest>

#include <vector>

namespace {

// Reads DTConf of one draft cell through the const table lookup.
int DraftValue(const TConfiguration& AConfiguration, int ACol, int ARow) {
    return AConfiguration.Table(tidDraft).Cell(ACol, ARow).DTConf;
}

// A plain image of kind 3D whose loadable table holds AValue everywhere.
std::vector<uint8_t> ImageWithTable(TConfiguration& ASource, int AValue) {
    // The buffer starts as kReadSize bytes of 0xFF, so any byte BuildConfigImage does not write
    // keeps that value.
    std::vector<uint8_t> Buffer(kReadSize, 0xFF);
    // Changes ASource itself: the image is built from its kind 3D and its altered loadable table.
    ASource.SetChartKind(kd3D);
    TTableValues Values = ASource.Loadable().TableValues();
    for (TValueRecord& Record : Values)
        Record.DTConf = AValue;
    ASource.Loadable().SetTableValues(Values);
    ASource.BuildConfigImage(Buffer.data(), int(Buffer.size()));
    return Buffer;
}

} // namespace

class TestModelHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editsUndoAndRedoInOrder() {
        TConfiguration Configuration;
        QUndoStack& Stack = Configuration.UndoStack();
        // Each EditTable call that changes something becomes one undo step under its text.
        Configuration.EditTable(tidDraft, "a", [](TTable& T) { T.CommitValue(1, 2, 150); });
        Configuration.EditTable(tidDraft, "b", [](TTable& T) { T.CommitValue(1, 2, 20); });
        QCOMPARE(Stack.count(), 2);
        Stack.undo();
        QCOMPARE(DraftValue(Configuration, 1, 2), 150);
        // Undoing past the first edit gives back the start-up cell: 100 and not set.
        Stack.undo();
        QCOMPARE(DraftValue(Configuration, 1, 2), 100);
        QVERIFY(!Configuration.Table(tidDraft).Cell(1, 2).IsSet);
        Stack.redo();
        Stack.redo();
        QCOMPARE(DraftValue(Configuration, 1, 2), 20);
        QVERIFY(Configuration.Table(tidDraft).Cell(1, 2).IsSet);
    }

    void editsThatChangeNothingLeaveNoStep() {
        TConfiguration Configuration;
        // Cell (0, 0) already holds 100, so this commit changes nothing and pushes no step.
        Configuration.EditTable(tidLoadable, "none", [](TTable& T) { T.CommitValue(0, 0, 100); });
        Configuration.EditCurve(ck1D, "none", [](TLimitCurve&) {});
        // Neither an empty curve edit nor an empty recorded step pushes anything.
        Configuration.RecordAsOneStep("none", [] {});
        QCOMPARE(Configuration.UndoStack().count(), 0);
    }

    void stepsSharingAKeyMergeOthersDoNot() {
        TConfiguration Configuration;
        // Edits of one curve that share a key from NewMergeKey join into a single step, as a drag
        // needs.
        const int Drag = Configuration.NewMergeKey();
        // The three moves of point 3 merge into one step that ends at Y 130.
        for (int Y : {110, 120, 130})
            Configuration.EditCurve(
                ck1D, "drag",
                [Y](TLimitCurve& C) {
                    C.SetPoint(3, {50, Y});
                },
                Drag);
        // Same key on another curve, and a new key on the same curve: separate steps.
        Configuration.EditCurve(
            ck2DYelow, "drag",
            [](TLimitCurve& C) {
                C.SetPoint(3, {50, 10});
            },
            Drag);
        Configuration.EditCurve(
            ck1D, "drag",
            [](TLimitCurve& C) {
                C.SetPoint(3, {50, 140});
            },
            Configuration.NewMergeKey());
        // The stack holds the merged drag, the other curve's step and the new-key step.
        QCOMPARE(Configuration.UndoStack().count(), 3);
        Configuration.UndoStack().undo();
        Configuration.UndoStack().undo();
        QCOMPARE(Configuration.Curve(ck1D).Mas()[3].Y, 130);
        Configuration.UndoStack().undo();
        // The third undo takes the whole merged drag back to the start-up Y of 100.
        QCOMPARE(Configuration.Curve(ck1D).Mas()[3].Y, 100);
    }

    void deviceReadIsOneUndoableStepAndTheNewBaseline() {
        TConfiguration Device;
        std::vector<uint8_t> Image = ImageWithTable(Device, 42);

        TConfiguration Configuration;
        // The edit comes before the read, so the read must be a separate step after it.
        Configuration.EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 5, 7); });
        QVERIFY(Configuration.CellChangedSinceBaseline(tidLoadable, 4, 5));
        // The read fills the loadable table with 42 and makes that image the baseline, so cell (4,
        // 5) is no longer marked changed.
        Configuration.DecodeConfigImage(Image.data(), int(Image.size()));
        QCOMPARE(Configuration.Loadable().Cell(4, 5).DTConf, 42);
        QVERIFY(!Configuration.CellChangedSinceBaseline(tidLoadable, 4, 5));
        // The two steps are the edit and the read.
        QCOMPARE(Configuration.UndoStack().count(), 2);

        // The read comes back as one step; the edit before it is still there.
        Configuration.UndoStack().undo();
        QCOMPARE(Configuration.Loadable().Cell(4, 5).DTConf, 7);
        QCOMPARE(Configuration.Loadable().Cell(0, 0).DTConf, 100);
        // The baseline stays the read image after the undo, so (0, 0) at 100 differs from its
        // baseline of 42.
        QVERIFY(Configuration.CellChangedSinceBaseline(tidLoadable, 0, 0));
    }

    // Settings are not edited step by step, but what a read did to them comes back with the
    // read; a setting edited after the read stays as it was edited.
    void deviceReadTakesTheSettingsAlongInItsStep() {
        TConfiguration Device;
        // Item 7 at 2.5 travels in the image. The local edit below sets it to 1.5.
        Device.ConfigDataSource().SetItemValue(7, 2.5);
        std::vector<uint8_t> Image = ImageWithTable(Device, 42);

        TConfiguration Configuration;
        QVERIFY(!Configuration.ChangedSinceBaseline());
        // A settings change marks the state changed but pushes no step, so after the read the
        // stack holds only the read.
        QVERIFY(Configuration.ConfigDataSource().SetItemValue(7, 1.5));
        QVERIFY(Configuration.ChangedSinceBaseline());
        const TSettings Edited = Configuration.Settings();
        Configuration.DecodeConfigImage(Image.data(), int(Image.size()));
        const TSettings Read = Configuration.Settings();
        QCOMPARE(Configuration.ConfigDataSource().GetItemValue(7).toDouble(), 2.5);
        QVERIFY(!Configuration.ChangedSinceBaseline());
        QCOMPARE(Configuration.UndoStack().count(), 1);

        // Undoing the read restores the settings as edited before it, together with the table.
        Configuration.UndoStack().undo();
        QVERIFY(Configuration.Settings() == Edited);
        QCOMPARE(Configuration.Loadable().Cell(0, 0).DTConf, 100);
        QVERIFY(Configuration.ChangedSinceBaseline());
        Configuration.UndoStack().redo();
        QVERIFY(Configuration.Settings() == Read);
        QCOMPARE(Configuration.Loadable().Cell(0, 0).DTConf, 42);

        // Once a setting is edited after the read, undoing the read leaves all settings as they
        // are, including item 7 still at 2.5 from the read. The table still goes back.
        QVERIFY(Configuration.ConfigDataSource().SetItemValue(8, 4.0));
        const TSettings EditedAfter = Configuration.Settings();
        Configuration.UndoStack().undo();
        QVERIFY(Configuration.Settings() == EditedAfter);
        QCOMPARE(Configuration.Loadable().Cell(0, 0).DTConf, 100);
    }

    void discardGoesBackToTheBaselineAndCanBeUndone() {
        TConfiguration Configuration;
        // The start-up state becomes the baseline that discard returns to.
        Configuration.MarkDeviceBaseline(); // as a read does
        Configuration.EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(3, 3, 180); });
        Configuration.EditCurve(ck2DRound, "edit", [](TLimitCurve& C) { C.SetPoint(2, {40, 150}); });
        // Only the edited point 2 is marked; point 1 is unchanged.
        QVERIFY(Configuration.PointChangedSinceBaseline(ck2DRound, 2));
        QVERIFY(!Configuration.PointChangedSinceBaseline(ck2DRound, 1));
        const TSettings Baseline = Configuration.Settings();
        QVERIFY(Configuration.ConfigDataSource().SetItemValue(7, 1.5));
        const TSettings Edited = Configuration.Settings();
        QVERIFY(Edited != Baseline);

        // Tables, curves and settings return to the baseline in one step named "discard".
        Configuration.DiscardChanges("discard");
        QCOMPARE(Configuration.Loadable().Cell(3, 3).DTConf, 100);
        QCOMPARE(Configuration.Curve(ck2DRound).Mas()[2].Y, 100);
        QVERIFY(Configuration.Settings() == Baseline);
        QVERIFY(!Configuration.CellChangedSinceBaseline(tidLoadable, 3, 3));
        QVERIFY(!Configuration.ChangedSinceBaseline());

        // One step takes all of it back.
        Configuration.UndoStack().undo();
        // The single undo restores the edited cell, point and settings together.
        QCOMPARE(Configuration.Loadable().Cell(3, 3).DTConf, 180);
        QCOMPARE(Configuration.Curve(ck2DRound).Mas()[2].Y, 150);
        QVERIFY(Configuration.Settings() == Edited);
    }
};

QTEST_GUILESS_MAIN(TestModelHistory)
#include "test_model_history.moc"
