#pragma once

// What follows a successful save.
enum SaveMode {
  SAVE_INTERACTIVE = 0,   // the saved dialog with its follow-up choices
  SAVE_SILENT = 1,        // nothing is shown
  SAVE_AFTER_PROMPT = 2,  // the saved dialog with OK only
};
