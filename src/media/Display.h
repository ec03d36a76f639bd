// Full-screen switch and the ways out of the program.
#pragma once

void ToggleFullScreen();
void ShutDown();
void EndProgram();
