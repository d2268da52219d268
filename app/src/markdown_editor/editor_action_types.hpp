/*
 * Declares one action type for each editor command, so that key bindings can refer to a command by
 * name. The types hold only the identity of a command; what it does is decided where the action is
 * handled.
 */
#pragma once

#include "ombrix/ui/action.hpp"

// The editor's named commands, "markdown_editor::<Name>". They carry no
// data; the key map raises them in the "MarkdownEditor" key context.
namespace ombrix::app::markdown_editor {

// The first argument repeats the enclosing namespace and is part of the command's name, so
// changing it or an entry also changes the name that key maps must use. The namespace keeps short
// names such as End or Delete apart from others in the application.
OMBRIX_ACTION(markdown_editor, Up)
OMBRIX_ACTION(markdown_editor, Down)
OMBRIX_ACTION(markdown_editor, Left)
OMBRIX_ACTION(markdown_editor, Right)
OMBRIX_ACTION(markdown_editor, Home)
OMBRIX_ACTION(markdown_editor, End)
OMBRIX_ACTION(markdown_editor, SelectUp)
OMBRIX_ACTION(markdown_editor, SelectDown)
OMBRIX_ACTION(markdown_editor, SelectLeft)
OMBRIX_ACTION(markdown_editor, SelectRight)
OMBRIX_ACTION(markdown_editor, SelectAll)
OMBRIX_ACTION(markdown_editor, Backspace)
OMBRIX_ACTION(markdown_editor, Delete)
OMBRIX_ACTION(markdown_editor, Enter)
OMBRIX_ACTION(markdown_editor, NewLine)
OMBRIX_ACTION(markdown_editor, Tab)
OMBRIX_ACTION(markdown_editor, Outdent)
OMBRIX_ACTION(markdown_editor, Cut)
OMBRIX_ACTION(markdown_editor, Copy)
OMBRIX_ACTION(markdown_editor, Paste)
OMBRIX_ACTION(markdown_editor, Undo)
OMBRIX_ACTION(markdown_editor, Redo)
OMBRIX_ACTION(markdown_editor, Save)
OMBRIX_ACTION(markdown_editor, DeleteLine)
OMBRIX_ACTION(markdown_editor, MoveLineUp)
OMBRIX_ACTION(markdown_editor, MoveLineDown)
OMBRIX_ACTION(markdown_editor, DuplicateLineUp)
OMBRIX_ACTION(markdown_editor, DuplicateLineDown)
OMBRIX_ACTION(markdown_editor, ToggleComment)
OMBRIX_ACTION(markdown_editor, TogglePreview)
OMBRIX_ACTION(markdown_editor, FollowWikiLink)
OMBRIX_ACTION(markdown_editor, ToggleCheckbox)

}  // namespace ombrix::app::markdown_editor
