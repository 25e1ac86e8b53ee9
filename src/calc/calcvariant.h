#pragma once

namespace chronodex::calc {

// The three callers of the day calculation. They share every rule but a few lunch lengths and
// bounds, the entry lateness limit of mode "Q", and whether a premium of zero is stored.
enum class CalcVariant {
    Conversion,     // conversion of imported punches into punch days
    Authorisation,  // authorisation pass: lunch lengths fixed at 30 and 60 minutes
    Editing,        // punch editing window
};

}  // namespace chronodex::calc
