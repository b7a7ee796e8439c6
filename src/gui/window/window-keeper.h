#pragma once

class MyApp;
class SurveyWindow;

// A new, hidden survey window that the program owns and that belongs to the
// application: it is deleted once it has been hidden (replaced, closed) and
// the main loop is back at its outermost level, where no code of it can
// still be running.
SurveyWindow *make_kept_survey_window(MyApp &app);

// Deletes a kept window that was never shown (its survey failed to load),
// in the same safe way.
void discard_kept_window(SurveyWindow *window);
