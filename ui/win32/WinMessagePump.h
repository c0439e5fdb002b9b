// The thread's message pump, shared by the message loop and the modal runs of
// forms: a key press becomes its typed character (TranslateMessage) before
// the message reaches its window. UI thread.
#pragma once

enum class TPumped { pmHandled, pmNone, pmQuit };

// Handles one message; with AWait it sleeps until one arrives. A WM_QUIT is
// taken off the queue and reported, and QuitReceived() remembers it.
TPumped PumpMessage(bool AWait);
bool QuitReceived();
