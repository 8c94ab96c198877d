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

// ---- build window -------------------------------------------------------------------
inline constexpr int kMsgBuildOk = 53;        // btnOk caption
inline constexpr int kMsgBuildCancel = 54;    // btnCancel caption
inline constexpr int kMsgBuildClose = 55;     // btnCancel caption after a success
inline constexpr int kMsgNoBuildFolder = 57;  // caption message 43
inline constexpr int kMsgBuildComplete = 58;  // caption "Complete!"
inline constexpr int kMsgBuildFailed = 59;    // caption "Warning!"

// ---- editing ------------------------------------------------------------------------
inline constexpr int kMsgDirection = 112;
inline constexpr int kMsgMenuFirst = 114;         // 114..120: the editing menu items in order
inline constexpr int kMsgPlacementRefused = 122;  // caption message 43, OK, warning
inline constexpr int kMsgConfirmDelete = 123;     // caption message 44, Yes/No, warning

// ---- command dialogs ----------------------------------------------------------------
inline constexpr int kMsgComment = 125;  // comment label
inline constexpr int kMsgSeconds = 126;
inline constexpr int kMsgVariable = 130;  // the word for variable
inline constexpr int kMsgNone = 131;
inline constexpr int kMsgGraphTitle = 167;
inline constexpr int kMsgNoOutput = 190;

}  // namespace flowtile
