#pragma once

void AgeBolts();
