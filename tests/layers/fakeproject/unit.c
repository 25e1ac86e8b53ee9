/* Defines one global integer, zero at start, and no functions. */
int layer_check_fake_unit;
