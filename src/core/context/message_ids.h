// The numbers of the language-dependent messages the core names. Each number
// has one name here; every name is checked against both language files and
// docs/messages.md by a unit test.
#pragma once

namespace flowtile {

// ---- captions of message boxes --------------------------------------------------
inline constexpr int kMsgWarningCaption = 43;  // also the caption of confirmations
inline constexpr int kMsgDeleteCaption = 44;   // also the message-box dialog's caption

// ---- files and programs -----------------------------------------------------------
inline constexpr int kMsgSaveChangesOf = 40;  // close query: caption + message 40
inline constexpr int kMsgConfirmNew = 41;
inline constexpr int kMsgStyleDiscard = 42;
inline constexpr int kMsgDiscardChanges = 189;  // before Open, and closing a program window
inline constexpr int kMsgReplaceFile = 192;     // file name + message 192, caption message 43
inline constexpr int kMsgMadeForKs5Up = 138;    // product warnings when a file is opened
inline constexpr int kMsgMadeForKs5 = 139;
inline constexpr int kMsgMadeForRv4 = 140;

// ---- save-before-build and set-up questions ------------------------------------------
inline constexpr int kMsgSaveBeforeBuild = 15;     // group title; Project submenu
inline constexpr int kMsgSavePolicyFirst = 16;     // 16..18: overwrite, confirm, history
inline constexpr int kMsgResetSetup = 34;          // the set-up question
inline constexpr int kMsgSetupPolicyGroup = 35;    // its group title
inline constexpr int kMsgSetupPolicyFirst = 36;    // 36..38: keep, default, ask
inline constexpr int kMsgApplyChoice = 45;         // stores the ticked choice as the setting
inline constexpr int kMsgOverwriteAndBuild = 147;  // the save-before-build question

// ---- build window -------------------------------------------------------------------
inline constexpr int kMsgBuildOk = 53;        // btnOk caption
inline constexpr int kMsgBuildCancel = 54;    // btnCancel caption
inline constexpr int kMsgBuildClose = 55;     // btnCancel caption after a success
inline constexpr int kMsgNoBuildFolder = 57;  // caption message 43
inline constexpr int kMsgBuildComplete = 58;  // caption "Complete!"
inline constexpr int kMsgBuildFailed = 59;    // caption "Warning!"

// ---- download window --------------------------------------------------------------
inline constexpr int kMsgDownloadStart = 61;        // btnOk caption
inline constexpr int kMsgDownloadCancel = 62;       // btnCancel caption
inline constexpr int kMsgDownloadChangeFile = 63;   // btnOpen caption
inline constexpr int kMsgClose = 64;                // btnCancel caption after a success
inline constexpr int kMsgDownloadPressStart = 67;   // lblMsg2 when shown
inline constexpr int kMsgDownloadReady = 69;        // lblMsg2 (blue) ready / transferring
inline constexpr int kMsgDownloadFinished = 70;     // lblMsg2 in the terminal form
inline constexpr int kMsgDownloadStopped = 71;      // lblMsg2 (red) after a failure or cancel
inline constexpr int kMsgDownloadCable = 72;        // lblMsg1
inline constexpr int kMsgDownloadCompleted = 73;    // caption "Information"
inline constexpr int kMsgDownloadCancelled = 74;    // caption "Information"
inline constexpr int kMsgDownloadFailed = 75;       // caption "Error"

// ---- serial link ---------------------------------------------------------------------
inline constexpr int kMsgSearchConnect = 66;   // port search question: message 66 + message 68
inline constexpr int kMsgSearchQuestion = 68;  // caption "Comport Search", Yes/No, warning

// ---- robot tools ---------------------------------------------------------------------
inline constexpr int kMsgMonitorPrompt = 145;     // sensor monitor title panel
inline constexpr int kMsgMonitorStart = 146;      // sensor monitor start button
inline constexpr int kMsgClockYearEmpty = 151;    // 151..156: year ... second empty
inline constexpr int kMsgClockYearRange = 157;    // 157..162: year ... second out of range
inline constexpr int kMsgClockDayRange = 159;     // a day outside 1 ... 31
inline constexpr int kMsgClockNoSuchDay = 193;    // a day the month does not have
inline constexpr int kMsgClockSet = 163;          // caption "Success"
inline constexpr int kMsgClockNotSet = 164;       // caption "Error"

// ---- editing ------------------------------------------------------------------------
inline constexpr int kMsgDirection = 112;
inline constexpr int kMsgMenuFirst = 114;         // 114..120: the editing menu items in order
inline constexpr int kMsgPlacementRefused = 122;  // caption message 43, OK, warning
inline constexpr int kMsgConfirmDelete = 123;     // caption message 44, Yes/No, warning

// ---- command dialogs ----------------------------------------------------------------
inline constexpr int kMsgMotor = 80;  // group titles of the command dialogs
inline constexpr int kMsgWait = 81;   // the timer dialog for a wait
inline constexpr int kMsgLed = 82;
inline constexpr int kMsgLcd = 83;
inline constexpr int kMsgTimer = 84;  // the timer dialog for a timer start
inline constexpr int kMsgVariableCommand = 85;
inline constexpr int kMsgRepeat = 91;
inline constexpr int kMsgMotor3ch = 165;
inline constexpr int kMsgExtraMotor = 166;
inline constexpr int kMsgConditionGroup = 104;  // the condition chooser's group title
inline constexpr int kMsgConditionFirst = 105;  // 105..112: its buttons in order
inline constexpr int kMsgSensor = 107;          // also the sensor dialog's group title
inline constexpr int kMsgTimerCondition = 108;  // also the timer dialog for a condition
inline constexpr int kMsgTimes = 127;           // unit after the repeat count
inline constexpr int kMsgOpenToEdit = 128;      // sub-program dialog check box
inline constexpr int kMsgOperator = 132;        // variable dialog labels
inline constexpr int kMsgValue = 133;
inline constexpr int kMsgAngle = 135;  // direction dialog labels
inline constexpr int kMsgTolerance = 136;
inline constexpr int kMsgComment = 125;  // comment label
inline constexpr int kMsgSeconds = 126;
inline constexpr int kMsgVariable = 130;  // the word for variable
inline constexpr int kMsgNone = 131;
inline constexpr int kMsgGraphTitle = 167;
inline constexpr int kMsgNoOutput = 190;

// ---- sensor graph -------------------------------------------------------------------
inline constexpr int kMsgGraphValueAxis = 171;  // left axis title
inline constexpr int kMsgGraphTimeAxis = 172;   // bottom axis title
inline constexpr int kMsgGraphWired = 173;      // rdoWired
inline constexpr int kMsgGraphWireless = 174;   // rdoWireless
inline constexpr int kMsgGraphComSetup = 175;   // btnCommSet
inline constexpr int kMsgGraphStart = 176;      // btnDispStart while idle
inline constexpr int kMsgGraphOpenFile = 177;   // btnFileSel
inline constexpr int kMsgGraphToCsv = 178;      // btnCsv
inline constexpr int kMsgGraphSpan = 179;       // lblXAxis
inline constexpr int kMsgGraphYAxis = 180;      // btnYAxis (hidden)
inline constexpr int kMsgGraphStartQuestion = 181;  // the start dialog's text
inline constexpr int kMsgGraphStartCaption = 182;   // the start dialog's caption
inline constexpr int kMsgGraphSaveBox = 183;        // the start dialog's check box
inline constexpr int kMsgGraphStartYes = 184;       // the start dialog's Yes button
inline constexpr int kMsgGraphStartNo = 185;        // the start dialog's No button
inline constexpr int kMsgGraphCsvDone = 186;        // caption "Completed"
inline constexpr int kMsgGraphSaveOnClose = 187;    // caption message 43, Yes/No/Cancel
inline constexpr int kMsgGraphStop = 188;           // btnDispStart while recording

}  // namespace flowtile
