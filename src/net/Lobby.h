// The network lobby and continue screens.
#pragma once

void ShowHostLobby();
void ShowClientLobby();
void ShowHostContinue();
void ShowClientContinue();
