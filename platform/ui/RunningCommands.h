#pragma once

class QObject;

/// The window commands running at a time (CommandScope counts them), and objects whose
/// deletion waits until none runs.
///
/// A command may unload the very window whose menu or button started it and then let events
/// run (a progress text, a modal window). Were the window deleted then, the menu or button
/// whose click is still being handled would go with it; so its deletion waits for the end of
/// the outermost command.
namespace RunningCommands {

/// A command starts.
void enter();

/// A command ends; when it was the last one, what waited is handed to the event loop.
void leave();

/// Deletes `object` (deleteLater) once no command runs, or at once when none runs. An object
/// deleted meanwhile by someone else is left alone.
void deleteWhenIdle(QObject *object);

} // namespace RunningCommands
