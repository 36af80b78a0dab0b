// Replaced by the terminal front end.
