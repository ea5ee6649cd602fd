#pragma once

#include "client/filetransfer/file_transfers.hpp"
