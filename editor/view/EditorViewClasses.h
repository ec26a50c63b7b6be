// Makes the editor's documents and views known to the document templates of
// the shell (which sits below the editor and finds them by class name) and
// installs what opening an editor document asks of the editor. The program's
// start calls it once before the templates are made; calling it again does
// nothing new.
#pragma once

void InstallEditorViewClasses();
