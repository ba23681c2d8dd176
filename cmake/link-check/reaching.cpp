// Links only where another object or library defines the function declared here.
double qxlinkchecknowhere(double v);

double qxlinkcheckreaching(double v) { return qxlinkchecknowhere(v) + 1.0; }
