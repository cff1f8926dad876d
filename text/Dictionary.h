// The three-language text table: every text that the code itself shows.
#pragma once

#include <QString>

enum TLangValue { lRus = 0, lMon = 1, lEng = 2 };

// One entry per text, in table order. The first 129 entries are the fixed table of the
// tool; the entries after dtFixedCount are messages of this implementation (port access,
// command-line program, file checks).
enum TTextId : int {
    dtWindowTitle = 0,
    dtYes,
    dtNo,
    dtExhaustT,
    dtTemperature,
    dtGasTemp,
    dtWaterTemp,
    dtCriticalExhaustT,
    dtLowGasT,
    dtWaterTForGas,
    dtHighWaterT,
    dtMs,
    dtCylinder,
    dtOther,
    dtKOhm,
    dtSensorBreak,
    dtNoData,
    dtSyncSensor,
    dtCrankSensor,
    dtInjector,
    dtDataNotSaved,
    dtSaveChangesQuestion,
    dtUnsavedData,
    dtBreak,
    dtInWork,
    dtDisabled,
    dtAllInWork,
    dtDisableAll,
    dtGas,
    dtErr10,
    dtErr11,
    dtErr12,
    dtErr13,
    dtErr14,
    dtErr15,
    dtErr20,
    dtErr21,
    dtErr22,
    dtErr30,
    dtErr31,
    dtErr32,
    dtErr33,
    dtErr34,
    dtErr35,
    dtErr36,
    dtErr37,
    dtErr40,
    dtErr41,
    dtErr42,
    dtErr43,
    dtErr44,
    dtErr45,
    dtErr4D,
    dtErr4E,
    dtErr4F,
    dtErr50,
    dtErr51,
    dtErr52,
    dtErr53,
    dtErr55,
    dtErr56,
    dtErr57,
    dtErr58,
    dtErr5B,
    dtErr5C,
    dtErr5D,
    dtErr5E,
    dtErr5F,
    dtErr60,
    dtErr61,
    dtErr62,
    dtErr64,
    dtWriteProgramQuestion,
    dtSendInitPackets,
    dtProgrammingBroken,
    dtProgramming,
    dtNoAnswer,
    dtErrorPort,
    dtProgramWritten,
    dtNoCrcAnswer,
    dtReadSettingsDone,
    dtWriteConfig,
    dtReadConfig,
    dtWriteConfigDone,
    dtReadConfigDone,
    dtReadCurrentParamDone,
    dtBadPassword,
    dtReadJournalDone,
    dtJournalCleared,
    dtTimeSet,
    dtReadScopeDone,
    dtBlockNumberRead,
    dtLabelNamesRead,
    dtAutoTuneStarted,
    dtAutoTuneDone,
    dtWriteConfigQuestion,
    dtWriteSettingsQuestion,
    dtBadPasswordWriteQuestion,
    dtWriteConfirmCaption,
    dtReadConfigQuestion,
    dtReadSettingsQuestion,
    dtReadConfirmCaption,
    dtClearConfirmCaption,
    dtUpdateRequired,
    dtUpdateFirmware,
    dtUpdateTool,
    dtClearTableQuestion,
    dtError,
    dtNoLink,
    dtNoTurbo,
    dtNoTurboThrottle,
    dtTurboThrottle,
    dtTurbo,
    dtInformation,
    dtTuneAirSensor,
    dtSettingsError,
    dtAirSensorLow,
    dtEnterTeeth,
    dtWarmUpEngine,
    dtBadFolder,
    dtNoSaveInTip,
    dtCamshaft,
    dtCamOut,
    dtCrankshaft,
    dtCrankOut,
    dtOscilloscope,
    dtPedal,
    dtAngle,
    dtRevs,
    dtFixedCount, // = 129

    // Messages of this implementation.
    dtPortPermission = dtFixedCount, // %1 port name
    dtPortNotFound,                  // %1 port name
    dtPortBusy,                      // %1 port name
    dtPortOther,                     // %1 port name, %2 system text
    dtLogFolderMoved,                // %1 folder
    dtProjectSaved,                  // %1 file name
    dtProjectOpened,                 // %1 file name
    dtTableSaved,                    // %1 file name
    dtTableLoaded,                   // %1 file name
    dtPortLost,                      // %1 port name
    dtExchangeStopped,
    dtProgramFileBad,  // %1 file, %2 reason
    dtProgramFileSize, // %1 size in bytes
    dtBackupBeforeProgram,
    dtBackupReadFailed,
    dtRestoreAfterProgram, // %1 port, %2 project file
    dtNotRegularFile,
    // The states of the blue and gray wires.
    dtWireOpen,
    dtWireMinus,
    dtWirePlus,
    // Comparisons of configurations and tables.
    dtDiffSetting,         // %1 name, %2 before, %3 after
    dtDiffPasswordChanged, // %1 name
    dtDiffCell,            // %1 row, %2 column, %3 before, %4 after
    dtDiffTableFolded,     // %1 count of cells, %2 largest change, %3 row, %4 column
    dtDiffTableMarksOnly,  // %1 count of cells
    dtDiffPoint,           // %1 curve, %2 point, %3 before, %4 after
    dtDiffProgram,         // %1 before, %2 after
    dtDiffMore,            // %1 count of lines left out
    dtCells1,
    dtCells2,
    dtCells5,
    dtSettings1,
    dtSettings2,
    dtSettings5,
    dtPoints1,
    dtPoints2,
    dtPoints5,
    dtSyncSame,
    dtSyncChanged, // %1 counts
    dtSyncUnknown,
    dtWriteChanges,
    dtWriteNoChanges,
    dtWriteDeviceUnknown,
    dtDetails,
    // Questions before work is replaced.
    dtGuardCaption,
    dtGuardLost,        // %1 command, %2 what would be lost
    dtGuardProjectPart, // %1 counts
    dtGuardDraftPart,   // %1 counts
    dtGuardSaveProject,
    dtGuardSaveTable,
    dtGuardSaveBoth,
    dtGuardClosing,
    dtCancel,
    // Reading back after a write.
    dtVerifyPreference,
    dtVerifySame,
    dtVerifyOther, // %1 differences
    dtVerifyNotRead,
    // Message history.
    dtHistoryTitle,
    dtHistoryCopy,
    dtHistoryInfo,
    dtHistoryWarning,
    dtHistoryError,
    // Comparison with a file.
    dtCompareProject,
    dtCompareTable,
    dtCompareEnd,
    dtCompareShown,     // %1 file, %2 counts
    dtCompareEqual,     // %1 file
    dtCompareFileValue, // %1 value in the file
    dtCompareNoDevice,
    // Menus.
    dtMenuProject,
    dtRecentProjects,
    dtOpenFolder,
    dtFolderProjects,
    dtFolderStat,
    dtFolderPictures,
    dtFolderNotOpened, // %1 folder
    dtRecentGone,      // %1 file
    // The checksum's confirmation was lost, but the device answers with its new program.
    dtProgramRunsUnconfirmed,
    // The checksum went out; neither the loader nor the new program answered.
    dtProgramStateUnknown,
    // Ports reached through the network; %1 is always the port's name (scheme, host, port).
    dtNetHostNotFound,      // %1 port, %2 host
    dtNetRefused,           // %1 port, %2 host, %3 port number
    dtNetNoConnection,      // %1 port, %2 milliseconds
    dtNetNoNegotiation,     // %1 port, %2 milliseconds
    dtNetNoComPort,         // %1 port, %2 host:port
    dtNetDropped,           // %1 port
    dtNetOther,             // %1 port, %2 system text
    // Device history and the installation report.
    dtLogbookTitle,
    dtLogRead,
    dtLogWrite,
    dtLogBackup,
    dtLogReplacement,
    dtLogJournalClear,
    dtLogOk,
    dtLogNoChanges,
    dtLogbookTime,
    dtLogbookOperation,
    dtLogbookPort,
    dtLogbookProgram,
    dtLogbookOutcome,
    dtLogbookChanges,
    dtLogbookFilter,
    dtLogbookCompareWindow,
    dtLogbookCompareTwo,
    dtLogbookLoad,
    dtLogbookOpenFolder,
    dtLogbookNothingKept,
    dtLogbookDamagedLines,
    dtLogbookEntryName,
    dtLogbookEqual,
    dtLogbookDiffTitle,
    dtLogbookLoaded,
    dtLogbookNotAdded,
    dtLogbookSelectTwo,
    dtLogbookSelectOne,
    dtLogbookCount,
    dtReportMenu,
    dtReportTitle,
    dtReportVehicle,
    dtReportVin,
    dtReportPlate,
    dtReportOdometer,
    dtReportCustomer,
    dtReportWorkshop,
    dtReportInstaller,
    dtReportNote,
    dtReportSavePdf,
    dtReportPrint,
    dtReportDate,
    dtReportVersion,
    dtReportPort,
    dtReportProgram,
    dtReportSource,
    dtReportSettings,
    dtReportCharacteristic,
    dtReportJournal,
    dtReportJournalEmpty,
    dtReportRecording,
    dtReportDuration,
    dtReportSaved,
    dtReportPrinted,
    dtReportPage,
    dtReportSignature,
    dtReportYes,
    dtReportNo,
    dtCount
};

// The language in which texts are taken at the moment they are shown.
TLangValue CurrentLang();
void SetCurrentLang(TLangValue ALang);

// The stored text, multi-line entries with their LF CR separators as they stand.
QString Dict(TTextId AId, TLangValue ALang);
QString Dict(TTextId AId);

// The text as it is put on screen: the CR of each LF CR pair dropped.
QString DictShown(TTextId AId);
