// The host's relay server window.
#pragma once

void OpenServerWindow();
void CloseServerWindow();
