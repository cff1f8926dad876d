// Characteristic kind and engine-speed scale, and the 3D tables as data.
#include "ChartKind.h"
#include "Configuration.h"
#include "TableValues.h"

#include <QSignalSpy>
#include <QtTest>

// Covers KindPages, the scale helpers for engine speed and the yellow bands, TTable edits, and how
// TConfiguration routes the kind and axis type through its item model.
class TestModelKind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pages_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("settingsActive");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<int>("active");
        QTest::newRow("1D") << 0 << false << QList<int>{kpSaveChart1D} << int(kpSaveChart1D);
        // When the settings page is active, Active is kpNone, so the shown page is not switched
        // away; visibility is still set.
        QTest::newRow("2D yellow from the settings page")
            << 1 << true << QList<int>{kpSaveChart2DYelow} << int(kpNone);
        QTest::newRow("2D engine speed")
            << 2 << false << QList<int>{kpSaveChart2DRound} << int(kpSaveChart2DRound);
        QTest::newRow("3D") << 3 << false << QList<int>{kpGrid, kp3DChart, kpConfig} << int(kpGrid);
        QTest::newRow("3D from the settings page")
            << 3 << true << QList<int>{kpGrid, kp3DChart, kpConfig} << int(kpNone);
    }
    void pages() {
        QFETCH(int, kind);
        QFETCH(bool, settingsActive);
        QFETCH(QList<int>, visible);
        QFETCH(int, active);
        const TKindPages Pages = KindPages(kind, settingsActive);
        QVERIFY(Pages.Valid);
        // Every page index below kKindPageCount is visible exactly when it appears in the expected
        // list.
        for (int Page = 0; Page < kKindPageCount; ++Page)
            QCOMPARE(Pages.Visible[Page], visible.contains(Page));
        QCOMPARE(int(Pages.Active), active);
    }

    void kindsAbove3SwitchNothing() {
        QVERIFY(!KindPages(4, false).Valid);
        QVERIFY(!KindPages(-1, false).Valid);
        TConfiguration Configuration;
        QSignalSpy Kind(&Configuration, &TConfiguration::ChartKindChanged);
        Configuration.SetChartKind(4);
        QCOMPARE(Kind.count(), 0);
        // The rejected kind leaves the value at 3, which is therefore the default kind, and no
        // signal is sent.
        QCOMPARE(Configuration.ChartKind(), 3);
    }

    // The switch stores the kind through the item model, so the grid and the exchange
    // password see it.
    void kindSwitchGoesThroughTheItemModel() {
        TConfiguration Configuration;
        QSignalSpy Kind(&Configuration, &TConfiguration::ChartKindChanged);
        QSignalSpy Settings(&Configuration, &TConfiguration::SettingsChanged);
        Configuration.SetChartKind(kd2DYelow);
        QCOMPARE(Configuration.ChartKind(), 1);
        QCOMPARE(Kind.count(), 1);
        // One SettingsChanged alongside ChartKindChanged confirms that the kind went through the
        // stored settings.
        QCOMPARE(Settings.count(), 1);
        const TConfigDataSource& Source = Configuration.ConfigDataSource();
        QCOMPARE(Source.data(Source.ItemIndex(1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Only the chosen kind's checkbox is checked; item 3 reads as unchecked.
        QCOMPARE(Source.data(Source.ItemIndex(3), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void scale_data() {
        QTest::addColumn<int>("axisType");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("lastColumn");
        QTest::addColumn<int>("surfaceHigh");
        QTest::addColumn<QString>("caption");
        // Column c is at 600 + c * step, so column 31 on scale 0 is 600 + 31 * 50 = 2150, and the
        // surface ends one step further on, at 2200.
        QTest::newRow("0") << 0 << 50 << 2150 << 2200 << "600 - 2200";
        QTest::newRow("1") << 1 << 100 << 3700 << 3800 << "600 - 3800";
        QTest::newRow("2") << 2 << 200 << 6800 << 7000 << "600 - 7000";
        // An unknown scale 5 uses the same step and columns as scale 2 but has an empty caption.
        QTest::newRow("5") << 5 << 200 << 6800 << 7000 << "";
    }
    void scale() {
        QFETCH(int, axisType);
        QFETCH(int, step);
        QFETCH(int, lastColumn);
        QFETCH(int, surfaceHigh);
        QFETCH(QString, caption);
        QCOMPARE(AxisStep(axisType), step);
        QCOMPARE(ColumnLabel(axisType, 0), QStringLiteral("600"));
        QCOMPARE(ColumnLabel(axisType, 1), QString::number(600 + step));
        QCOMPARE(ColumnRpm(axisType, 31), lastColumn);
        QCOMPARE(AxisCaption(axisType), caption);

        // Through the settings, as a stored value reaches the model.
        TConfiguration Configuration;
        TSettings S = Configuration.Settings();
        S.AxisType = uint8_t(axisType);
        Configuration.ConfigDataSource().SetSettings(S);
        QCOMPARE(Configuration.AxisType(), axisType);
        QCOMPARE(Configuration.SurfaceRpmHigh(), surfaceHigh);
        QCOMPARE(Configuration.Draft().AxisType(), axisType);
        QCOMPARE(Configuration.Loadable().AxisType(), axisType);
        const TConfigDataSource& Source = Configuration.ConfigDataSource();
        // Items 4..6 act as a radio group: only item 4 + axisType reads as checked.
        for (int Item = 4; Item <= 6; ++Item)
            QCOMPARE(Source.data(Source.ItemIndex(Item), Qt::CheckStateRole).toInt() == Qt::Checked,
                     Item - 4 == axisType);
    }

    void scaleSignalOnlyOnChange() {
        TConfiguration Configuration;
        QSignalSpy Axis(&Configuration, &TConfiguration::ChartAxisChanged);
        const TConfigDataSource& Source = Configuration.ConfigDataSource();
        // Reading the check state of item 4 must not count as a change.
        Source.data(Source.ItemIndex(4), Qt::CheckStateRole);
        // Axis type 0 is the default, so setting it again emits nothing; only the real change to 1
        // does.
        Configuration.SetChartAxis(0);
        QCOMPARE(Axis.count(), 0);
        Configuration.SetChartAxis(1);
        QCOMPARE(Axis.count(), 1);
    }

    void currentCell_data() {
        QTest::addColumn<double>("rpm");
        QTest::addColumn<int>("axisType");
        QTest::addColumn<int>("column");
        QTest::newRow("stopped") << 0.0 << 0 << 0;
        QTest::newRow("649 rpm") << 649.0 << 0 << 0;
        // On scale 0, 650 = 600 + 50 is where column 1 begins; 649 is still column 0.
        QTest::newRow("650 rpm") << 650.0 << 0 << 1;
        // Engine speeds beyond the scale clamp to the last column, 31. On scale 2, 1000 rpm gives
        // (1000 - 600) / 200 = column 2.
        QTest::newRow("beyond the scale") << 9000.0 << 1 << 31;
        QTest::newRow("scale 2") << 1000.0 << 2 << 2;
    }
    void currentCell() {
        QFETCH(double, rpm);
        QFETCH(int, axisType);
        QFETCH(int, column);
        QCOMPARE(ColumnForRpm(rpm, axisType), column);
    }

    void yellowBands() {
        // Percent maps to rows in bands of eight: 0..8 is row 11, 9..16 is row 10, 17 is row 9,
        // and 89 and above are row 0. Negative values fall into row 11.
        const QList<QPair<int, int>> Cases = {{0, 11}, {8, 11}, {9, 10},  {16, 10}, {17, 9},
                                              {88, 1}, {89, 0}, {100, 0}, {-5, 11}};
        for (const auto& [Percent, Row] : Cases)
            QCOMPARE(RowForYellow(Percent), Row);
        // The lower label is 88 for row 0 and 0 for row 11.
        QCOMPARE(RowLowerLabel(0), 88);
        QCOMPARE(RowLowerLabel(11), 0);
    }

    void newTable() {
        TTable Table;
        QSignalSpy Changed(&Table, &TTable::Changed);
        Table.SetCell(3, 4, {7, 9, true});
        Table.NewTable(false);
        for (const TValueRecord& Cell : Table.TableValues())
            QCOMPARE(Cell, (TValueRecord{100, 0, false}));
        Table.NewTable(true);
        QVERIFY(Table.Cell(31, 11).IsSet);
        // Three Changed signals come from SetCell and the two NewTable calls. The last one carries
        // an empty point list, used for a change to the whole table.
        QCOMPARE(Changed.count(), 3);
        QVERIFY(Changed.last().at(0).value<QList<QPoint>>().isEmpty());
        // Column-major: column c, row r is element c x 12 + r.
        Table.SetCell(2, 5, {1, 0, true});
        // Column 2, row 5 is element 2 * 12 + 5 = 29.
        QCOMPARE(Table.TableValues()[29].DTConf, 1);
    }

    void editsClampAndMarkSet() {
        TTable Table;
        Table.NewTable(false);
        Table.SetCell(0, 0, {195, 0, false});
        Table.SetCell(1, 0, {5, 0, false});
        QSignalSpy Changed(&Table, &TTable::Changed);
        // The point (40, 0) lies outside the table and is skipped. 195 + 10 clamps to 200, and
        // both edited cells become set.
        Table.AddToCells({QPoint(0, 0), QPoint(1, 0), QPoint(40, 0)}, 10);
        QCOMPARE(Table.Cell(0, 0), (TValueRecord{200, 0, true}));
        QCOMPARE(Table.Cell(1, 0).DTConf, 15);
        QCOMPARE(Changed.count(), 1);
        // One signal lists only the two cells that were really edited.
        QCOMPARE(Changed.at(0).at(0).value<QList<QPoint>>(), (QList<QPoint>{QPoint(0, 0), QPoint(1, 0)}));
        Table.AddToCells({QPoint(1, 0)}, -20);
        // 15 - 20 clamps to 0.
        QCOMPARE(Table.Cell(1, 0).DTConf, 0);
        Table.CommitValue(2, 2, 250);
        // CommitValue clamps to 0..200 and marks the cell set.
        QCOMPARE(Table.Cell(2, 2), (TValueRecord{200, 0, true}));
        Table.CommitValue(2, 2, -4);
        QCOMPARE(Table.Cell(2, 2).DTConf, 0);
    }

    // Values move to the draft; zero cells stay unset there; the draft's counts stay.
    void copyToDraft() {
        TConfiguration Configuration;
        Configuration.Draft().SetCell(0, 0, {1, 55, true});
        Configuration.Loadable().SetCell(0, 0, {0, 9, true});
        Configuration.Loadable().SetCell(1, 0, {180, 9, false});
        QSignalSpy Table(&Configuration, &TConfiguration::TableChanged);
        Configuration.CopyConfToTable();
        // A zero value copies across as unset, and the draft's earlier count of 55 is kept.
        QCOMPARE(Configuration.Draft().Cell(0, 0), (TValueRecord{0, 55, false}));
        // A non-zero value is set in the draft even though it was unset in the loadable table.
        QCOMPARE(Configuration.Draft().Cell(1, 0), (TValueRecord{180, 0, true}));
        // An untouched cell carries the loadable table's default value of 100 and is set because
        // that value is non-zero.
        QCOMPARE(Configuration.Draft().Cell(5, 5), (TValueRecord{100, 0, true}));
        QCOMPARE(Table.count(), 1);
        // One TableChanged names the draft as the changed table.
        QCOMPARE(Table.at(0).at(0).toInt(), int(tidDraft));
    }
};

QTEST_GUILESS_MAIN(TestModelKind)
#include "test_model_kind.moc"
